#pragma once

#include "core/RtfReader.h"

#include <QDialog>
#include <string>
#include <string_view>

class QTextDocument;
class QTextEdit;

namespace orvalis {

// Every CR LF pair, lone CR and lone LF of the text becomes CR LF.
std::string NormalizeLineBreaks(std::string_view text);
// The formatted text as Qt shows it; the document belongs to `parent`.
QTextDocument* BuildDocument(const RichText& text, QObject* parent);
// What the viewer shows for a Windows-1252 text: RTF formatted, any other text as plain lines.
QTextDocument* BuildTextoAnexoDocument(std::string_view textCp1252, QObject* parent);

// The viewer of an attached text (TdlgTextoAnexo): read only, closed by "OK".
class TextViewerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextViewerDialog(std::string_view textCp1252, QWidget* parent = nullptr);
    QTextEdit* textBox() const { return text_; }

private:
    QTextEdit* text_;
};

// Shows the text modally, centred on the screen, and returns once the viewer is closed.
void ShowTextoAnexo(QWidget* parent, const std::string& textCp1252);

} // namespace orvalis
