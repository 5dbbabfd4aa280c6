#pragma once

#include <QApplication>
#include <QTranslator>

namespace orvalis {

class Ui;

// The program's QApplication: Qt's own texts (standard buttons, dialogs, the print preview) in
// Brazilian Portuguese, and the last net under every handler: an exception that would reach the
// event loop is shown as a message and the program runs on.
class OrvalisApplication : public QApplication {
public:
    OrvalisApplication(int& argc, char** argv);

    // Where an escaped exception is shown; until it is set, on standard error.
    void setUi(Ui* ui) { ui_ = ui; }
    // False when Qt's Brazilian Portuguese texts were not found (they then stay in English).
    bool qtTranslated() const { return translated_; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const char* what);

    QTranslator qtTexts_;
    bool translated_ = false;
    Ui* ui_ = nullptr;
};

} // namespace orvalis
