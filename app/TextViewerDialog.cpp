/*
 * Shows an attachment text in a read-only dialog. Line breaks are first normalised to CR LF. Text
 * that looks like RTF is read into paragraphs and runs and built into a QTextDocument with
 * matching block and character formats; any other text is set as plain text. ShowTextoAnexo
 * centres the dialog on its screen and runs it modally.
 */
#include "app/TextViewerDialog.h"

#include "app/QtText.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvalis {
namespace {

// Left, and any value the switch does not name, falls through to AlignLeft.
Qt::Alignment ToQtAlignment(RichAlignment alignment) {
    switch (alignment) {
    case RichAlignment::Center:
        return Qt::AlignHCenter;
    case RichAlignment::Right:
        return Qt::AlignRight;
    case RichAlignment::Justify:
        return Qt::AlignJustify;
    case RichAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat ToCharFormat(const RichRun& run) {
    QTextCharFormat format;
    // Every property is set, not only the ones that are on, so a run never inherits bold, italic
    // or size from the run before it.
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontPointSize(run.pointSize);
    format.setForeground(QColor(run.color.red, run.color.green, run.color.blue));
    return format;
}

// A line break inside a paragraph stays inside its block, as the paragraph's alignment covers it.
QString RunText(const std::string& cp1252) {
    return ToQString(cp1252).replace(QChar('\n'), QChar::LineSeparator);
}

} // namespace

// Each CR, LF or CR LF pair becomes one CR LF. For example, a\rb\nc\r\nd gives a\r\nb\r\nc\r\nd,
// while LF followed by CR counts as two breaks.
std::string NormalizeLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result += "\r\n";
            // Skips the LF of a CR LF pair so the pair is not counted twice.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QTextDocument* BuildDocument(const RichText& text, QObject* parent) {
    auto* document = new QTextDocument(parent);
    QTextCursor cursor(document);
    bool first = true;
    for (const RichParagraph& paragraph : text.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(ToQtAlignment(paragraph.alignment));
        // A new document already holds one empty block. The first paragraph takes over that
        // block's format instead of inserting a second block, which would leave a blank first
        // line.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const RichRun& run : paragraph.runs)
            cursor.insertText(RunText(run.text), ToCharFormat(run));
    }
    return document;
}

QTextDocument* BuildTextoAnexoDocument(std::string_view textCp1252, QObject* parent) {
    const std::string text = NormalizeLineBreaks(textCp1252);
    // The RTF test runs on the normalised text, so RTF and plain text both go on with the same
    // line breaks.
    if (LooksLikeRtf(text)) return BuildDocument(ReadRtf(text), parent);
    auto* document = new QTextDocument(parent);
    document->setPlainText(ToQString(text)); // a CR LF pair is one line break to Qt
    return document;
}

TextViewerDialog::TextViewerDialog(std::string_view textCp1252, QWidget* parent)
    : QDialog(parent), text_(new QTextEdit(this)) {
    setWindowTitle(QStringLiteral("Texto anexo"));
    setObjectName("dlgTextoAnexo");
    resize(560, 400);
    text_->setObjectName("rtfTextoAnexo");
    text_->setReadOnly(true);
    // The document is parented to the edit, so it is deleted along with it.
    text_->setDocument(BuildTextoAnexoDocument(textCp1252, text_));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
}

void ShowTextoAnexo(QWidget* parent, const std::string& textCp1252) {
    TextViewerDialog dialog(textCp1252, parent);
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // exec blocks until the dialog closes. The dialog lives on the stack and is destroyed when
    // this function returns.
    dialog.exec();
}

} // namespace orvalis
