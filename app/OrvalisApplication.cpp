/*
 * Loads Qt's Brazilian Portuguese texts, first from Qt's translations path and otherwise from a
 * translations folder beside the program. It also catches any exception that escapes an event
 * handler inside notify, reports it, and keeps the event loop running.
 */
#include "app/OrvalisApplication.h"

#include "core/Cp1252.h"
#include "core/Ui.h"

#include <QLibraryInfo>
#include <exception>
#include <iostream>
#include <string>

namespace orvalis {

OrvalisApplication::OrvalisApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Debian keeps them with Qt; an installation on Windows, beside the program.
    const QString name = QStringLiteral("qtbase_pt_BR");
    translated_ = qtTexts_.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
                  qtTexts_.load(name, applicationDirPath() + QStringLiteral("/translations"));
    if (translated_) installTranslator(&qtTexts_);
}

bool OrvalisApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report(nullptr);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void OrvalisApplication::report(const char* what) {
    // The exception's own text, when there is one, goes on a second line under the fixed message.
    const std::string text = std::string("Erro inesperado; o programa continua.") +
                             (what && *what ? std::string("\n") + what : std::string());
    try {
        if (ui_) {
            ui_->showMessage(text, Ui::MessageKind::Error);
            return;
        }
    } catch (...) { // the message itself failed: standard error is left
    }
    // Before ui_ is set, or when showing the message threw, the text is converted with
    // Cp1252ToUtf8 and written to standard error.
    std::cerr << Cp1252ToUtf8(text) << '\n';
}

} // namespace orvalis
