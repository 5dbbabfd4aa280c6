// The program's application object on the offscreen platform: an exception thrown by a handler is shown
// and the program runs on; Qt's own buttons read in Portuguese.
#include "app/OrvalisApplication.h"
#include "support/ScriptedUi.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace orvalis;

class ApplicationTest : public QObject {
    Q_OBJECT
public:
    // The test holds a reference to the application built in main, which lives until qExec
    // returns.
    explicit ApplicationTest(OrvalisApplication& app) : app_(app) {}

private slots:
    void anExceptionFromAHandlerIsShownAndTheProgramRunsOn() {
        testing::ScriptedUi ui;
        // Handler failures go to the scripted Ui. It is reset to nullptr before this local ui goes
        // out of scope.
        app_.setUi(&ui);
        QPushButton button(QStringLiteral("Pesquisar"));
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&clicks] {
            // Only the first click throws. The second leaves clicks at 2 with no new message.
            if (++clicks == 1) throw std::runtime_error("Falha no acesso ao arquivo");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(ui.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(ui.messages[0].text),
                 QStringLiteral("Erro inesperado; o programa continua.\nFalha no acesso ao arquivo"));
        QVERIFY(ui.messages[0].kind == Ui::MessageKind::Error);

        // The event loop goes on: a timer still fires and the button still answers.
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        // QTRY_VERIFY runs the event loop until the zero-delay timer fires or the macro's timeout
        // ends.
        QTRY_VERIFY(fired);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        // Still one message: the non-throwing second click adds nothing.
        QCOMPARE(ui.messages.size(), std::size_t{1});
        app_.setUi(nullptr);
    }

    void standardButtonsReadInPortuguese() {
        // Translations must have loaded, or the checks below would see the untranslated texts.
        QVERIFY(app_.qtTranslated());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirma\u00E7\u00E3o"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The "&" marks the keyboard mnemonic in the button text.
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&N\u00E3o"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
    }

private:
    OrvalisApplication& app_;
};

int main(int argc, char** argv) {
    OrvalisApplication app(argc, argv);
    ApplicationTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
