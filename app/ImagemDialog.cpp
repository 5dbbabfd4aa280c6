/*
 * Shows one attached picture in a modal viewer that can step through a series. PictureArea paints
 * the image centred and shrinks it to fit when it is larger than the widget. ImagemDialog puts
 * that area above a row holding the position label and the buttons, and each button ends the
 * dialog with its own result code. MostrarImagemAnexa centres the dialog on its screen, runs it
 * and maps the code through resultado(), so the caller decides which picture comes next.
 */
#include "app/ImagemDialog.h"

#include "app/QtPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// The dialog's result codes besides Accepted (Fechar) and Rejected (the window closed).
constexpr int kAnterior = 2;
// 2 and 3 stay clear of QDialog's Rejected (0) and Accepted (1), so resultado() can tell all four
// apart.
constexpr int kProxima = 3;

} // namespace

PictureArea::PictureArea(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setMinimumSize(120, 90);
}

QRect PictureArea::pictureRect() const {
    QSize size = image_.size();
    // Scales only down. An 800x600 image in a 400x400 area becomes 400x300 and is centred
    // vertically, while a 100x50 image keeps its size.
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(rect().center());
    return r;
}

void PictureArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without this hint, the picture would look jagged when it is drawn scaled down.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), image_);
}

ImagemDialog::ImagemDialog(const Picture& picture, int place, int count, QWidget* parent) : QDialog(parent) {
    setObjectName("dlgImagem");
    setWindowTitle(QStringLiteral("Imagem anexa"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    imagem_ = new PictureArea(ToQImage(picture), this);
    imagem_->setObjectName("ImagemAnexa");
    visualizando_ = new QLabel(QStringLiteral("Visualizando %1/%2").arg(place).arg(count), this);
    visualizando_->setObjectName("LabelVisualizando");
    anterior_ = new QPushButton(QStringLiteral("< Anterior"), this);
    anterior_->setObjectName("btnAnterior");
    proxima_ = new QPushButton(QStringLiteral("Próxima >"), this);
    proxima_->setObjectName("btnProxima");
    ok_ = new QPushButton(QStringLiteral("Fechar"), this);
    ok_->setObjectName("okButton");
    ok_->setDefault(true);
    // Place is 1-based. At place 1 Anterior is disabled, and at place == count Próxima is; with
    // count 1 both are.
    anterior_->setEnabled(place > 1);
    proxima_->setEnabled(place < count);
    // done() ends exec() with this code, which resultado() later reads through result().
    connect(anterior_, &QPushButton::clicked, this, [this] { done(kAnterior); });
    connect(proxima_, &QPushButton::clicked, this, [this] { done(kProxima); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(visualizando_);
    buttons->addStretch();
    buttons->addWidget(anterior_);
    buttons->addWidget(proxima_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imagem_, 1);
    layout->addLayout(buttons);

    // Large pictures open scaled down to most of the screen; the user may still enlarge the window.
    QSize wanted = sizeHint();
    // Caps the size at 90% of the available screen: 1920x1040 available limits it to 1728x936, and
    // smaller hints pass unchanged.
    if (const QScreen* s = screen()) wanted = wanted.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

TfrmPaciente::ResultadoImagem ImagemDialog::resultado() const {
    // A window closed from its title bar gives Rejected, and any code not listed falls to
    // Cancelar.
    switch (result()) {
    case kAnterior:
        return TfrmPaciente::ResultadoImagem::Anterior;
    case kProxima:
        return TfrmPaciente::ResultadoImagem::Proxima;
    case QDialog::Accepted:
        return TfrmPaciente::ResultadoImagem::Fechar;
    default:
        return TfrmPaciente::ResultadoImagem::Cancelar;
    }
}

TfrmPaciente::ResultadoImagem MostrarImagemAnexa(QWidget* parent, const Picture& picture, int place,
                                                 int count) {
    ImagemDialog dialog(picture, place, count, parent);
    // Centring runs after the constructor has sized the dialog, so rect() already has its final
    // size.
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // The dialog lives on the stack, so resultado() must be read before it goes out of scope.
    dialog.exec();
    return dialog.resultado();
}

} // namespace orvalis
