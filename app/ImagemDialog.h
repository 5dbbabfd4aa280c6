#pragma once

#include "views/clinical/TfrmPaciente.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace orvalis {

// Draws its picture centred, scaled down with its proportions kept when it is larger than the area,
// at its own size otherwise.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QImage image, QWidget* parent = nullptr);
    QSize sizeHint() const override { return image_.size(); }
    // Where the picture is drawn in the area.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// The viewer of one attached picture of a series (TdlgImagem): "< Anterior", "Próxima >" and "Fechar"
// each close it with their own result.
class ImagemDialog : public QDialog {
    Q_OBJECT
public:
    ImagemDialog(const Picture& picture, int place, int count, QWidget* parent = nullptr);
    TfrmPaciente::ResultadoImagem resultado() const;

    PictureArea* imagemAnexa() const { return imagem_; }
    QLabel* labelVisualizando() const { return visualizando_; }
    QPushButton* btnAnterior() const { return anterior_; }
    QPushButton* btnProxima() const { return proxima_; }
    QPushButton* okButton() const { return ok_; }

private:
    PictureArea* imagem_;
    QLabel* visualizando_;
    QPushButton* anterior_;
    QPushButton* proxima_;
    QPushButton* ok_;
};

// Shows the picture modally, centred on the screen, and returns how the viewer was closed.
TfrmPaciente::ResultadoImagem MostrarImagemAnexa(QWidget* parent, const Picture& picture, int place,
                                                 int count);

} // namespace orvalis
