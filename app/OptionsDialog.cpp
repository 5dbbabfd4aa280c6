/*
 * Builds the options dialog as three tabs over TdlgOpcoes. Geral is a property list over
 * InspectorGeral with hint labels, Contas para login is a grid over the accounts table with
 * buttons that call the logic's login handlers, and SMS is a property list over InspectorSMS. The
 * page that opens first comes from the logic's activePage, and every page change is written back
 * to it. OK and Cancel only close the dialog; nothing here copies edited values anywhere when it
 * closes.
 */
#include "app/OptionsDialog.h"

#include "app/PropertyList.h"
#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "data/Table.h"
#include "shell/TdlgOpcoes.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvalis {

OptionsDialog::OptionsDialog(TdlgOpcoes& logic, Table& tbConta, QWidget* parent)
    : QDialog(parent), logic_(logic), pages_(new QTabWidget(this)) {
    setWindowTitle(ToQString(TdlgOpcoes::kCaption));
    setObjectName("dlgOpcoes");
    resize(560, 420);

    auto* geral = new QWidget(pages_);
    auto* geralLayout = new QVBoxLayout(geral);
    geralLayout->addWidget(new PropertyList(logic_.InspectorGeral, geral));
    // The items whose value is worth a second thought say under the list when to change it.
    for (const PropertyItem& item : logic_.InspectorGeral) {
        if (item.hint.empty()) continue;
        auto* hint = new QLabel(ToQString(item.hint), geral);
        hint->setWordWrap(true);
        geralLayout->addWidget(hint);
    }
    pages_->addTab(geral, QStringLiteral("Geral"));

    auto* contas = new QWidget(pages_);
    auto* grid = new QTableView(contas);
    grid->setObjectName("gridConta");
    accounts_ = new TableModel(tbConta,
                               {{"NumeroSerie", "N\xFAmero de s\xE9rie", 15},
                                {"Usuario", "Usu\xE1rio", 8},
                                {"Descricao", "Descri\xE7\xE3o", 40}},
                               grid);
    ShowTable(grid, accounts_, 2); // the account's name takes the spare width
    auto* nova = new QPushButton(QStringLiteral("Nova conta"), contas);
    auto* editar = new QPushButton(QStringLiteral("Editar"), contas);
    auto* excluir = new QPushButton(QStringLiteral("Excluir"), contas);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nova);
    buttons->addWidget(editar);
    buttons->addWidget(excluir);
    buttons->addStretch();
    auto* contasLayout = new QVBoxLayout(contas);
    contasLayout->addWidget(grid);
    contasLayout->addLayout(buttons);
    pages_->addTab(contas, QStringLiteral("Contas para login"));

    sms_ = new PropertyList(logic_.InspectorSMS, pages_);
    // Only the item with the key EXEMPLOSTEXTOENVIO calls the logic. reload then re-reads the list
    // so it shows what that handler left in InspectorSMS.
    sms_->onItemChanged = [this](const std::string& key) {
        if (key == "EXEMPLOSTEXTOENVIO") {
            logic_.InspectorSMSItems4ItemChanged();
            sms_->reload();
        }
    };
    pages_->addTab(sms_, QStringLiteral("SMS"));
    // The page-change signal is connected last. That way the change caused by adding the first
    // tab, and this call itself, do not overwrite activePage.
    pages_->setCurrentIndex(logic_.activePage);

    connect(nova, &QPushButton::clicked, this, [this] { logic_.btnNovoLoginClick(); });
    connect(editar, &QPushButton::clicked, this, [this] { logic_.btnEditarLoginClick(); });
    // A double-click on an account does the same as the Editar button.
    connect(grid, &QTableView::doubleClicked, this, [this] { logic_.btnEditarLoginClick(); });
    connect(excluir, &QPushButton::clicked, this, [this] { logic_.btnExcluirLoginClick(); });

    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancela"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(box);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { logic_.activePage = page; });
}

} // namespace orvalis
