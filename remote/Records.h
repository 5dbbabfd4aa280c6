/*
 * Plain records that the relay service's answers are read into: a result whose text or bytes carry
 * a result table, a user, and a client whose users may come as an optional list. They hold no
 * behaviour, and their defaults stand for absent elements.
 */
#pragma once

#include "core/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace orvalis {

// The records of the relay service. Text is Windows-1252; `ResultadoByteArray` holds raw bytes.
// An absent text element reads as "", an absent number as 0.

struct ClasseResultado {
    int Status = 0;
    // Chooses where AnswerText finds the result table text: 0 reads Resultado, 1 reads
    // ResultadoByteArray with its zero bytes left out, and any other value gives no text.
    int TipoResultado = 0;
    std::string Resultado;
    // Bytes kept in a std::string, so zero bytes may occur inside it.
    std::string ResultadoByteArray;
};

struct ClasseUsuario {
    std::string Codigo;
    std::string Nome;
    std::string Sexo;
    std::string PermissoesSanvira;
    std::string PermissoesClinivox;
    bool Administrador = false;
    bool Medico = false;
    int CodMedico = 0;
    std::string Especialidade;
    int CodEspecialidade = 0;
    std::string CRM;
};

struct ClasseCliente {
    std::string NS;
    std::string NomeCliente;
    std::string Endereco;
    std::string CEP;
    std::string NomeZUQ;
    std::string Fone1;
    std::string Fone2;
    std::string Email;
    std::string GeoLocalizacao;
    std::string Status;
    int TipoCliente = 0;
    int TipoTarvik = 0;
    std::string ListaUsuarios;
    DateTime DataHoraUltimoAcessoUsuario;
    DateTime DataHoraUltimoAcessoConsumidor;
    DateTime DataHoraUltimaTarefa;
    DateTime DataHoraUltimoProcessamento;
    int TotalTarefasRecebidas = 0;
    int TotalTarefasProcessadas = 0;
    double MaiorTempoProcessamentoTarefa = 0;
    std::string VersaoTarvik;
    DateTime DataHora1oAcessoTarvik;
    DateTime DataHora1oAcessoConsumidor;
    std::string InfoCliente;
    int StatusRetorno = 0;
    std::string MsgRetorno;
    int TipoUsuarioAtual = 0;
    std::string PermissoesUsuarioAtual;
    std::string Cidade;
    std::string UF;
    std::optional<std::vector<ClasseUsuario>> MedicosList; // none when the element is absent
    std::string ListaAgendasConfig;
    int CodCliente = 0;
    int CodRevenda = 0;
};

} // namespace orvalis
