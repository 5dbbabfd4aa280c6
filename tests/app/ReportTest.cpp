// The delivery report on the offscreen platform: drawn from its layout, saved as PDF and read back with
// pdftotext, and shown in its preview with one thumbnail per page.
#include "app/ReportPainter.h"
#include "app/ReportPreviewDialog.h"
#include "data/Table.h"
#include "sms/RelatorioSMS.h"
#include "support/DebianTools.h"

#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

using namespace orvalis;

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void pdfShowsHeadingsSendersAndPageNumbers();
    void previewShowsEveryPageAt150Percent();

private:
    // 20 messages of a reminder run, one page and a bit.
    static void Fill(Table& table);
    QString PictureFolder(QTemporaryDir& dir) {
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
        if (!dir.autoRemove()) qInfo("pictures kept in %s", qPrintable(dir.path()));
        return dir.path();
    }
};

void ReportTest::Fill(Table& table) {
    DeclareRelatorioSMSFields(table);
    std::string xml = "<DetailedReport>";
    for (int i = 19; i >= 0; --i) {
        const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
        xml += "<Message><Sender>DRJOAO-" + std::to_string(104 + i) +
               "</Sender><Receiver>5541999990000</Receiver><Status>Entregue</"
               "Status><RequestDate>2026-03-04T09:" +
               minute +
               ":00.000</RequestDate><Content>Sr(a) Maria, lembramos sua consulta com Dr. Joao amanha as "
               "08:30. Confirme: http://l.orvalis.example/u/abc</Content><SystemMessage>Mensagem "
               "entregue ao aparelho</SystemMessage></Message>";
    }
    xml += "</DetailedReport>";
    pugi::xml_document document;
    QVERIFY(document.load_string(xml.c_str()));
    CarregarRelatorioXML(document, table);
}

void ReportTest::pdfShowsHeadingsSendersAndPageNumbers() {
    Table table;
    Fill(table);
    QCOMPARE(table.recordCount(), 20u);
    const ReportDocument report = ReportOverTable(RelatorioEnvios(), table, EncodeDate(2026, 3, 5));
    QCOMPARE(report.pages.size(), 2u);

    QTemporaryDir dir;
    const QString pdf = PictureFolder(dir) + "/relatorio.pdf";
    QVERIFY(SaveReportPdf(pdf, report));
    const QStringList pages = testing::PdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("Relação detalhada de envios de SMS")), qPrintable(pages[0]));
    for (const QString& page : pages) {
        for (const char* heading : {"Data", "Destinatário", "Cliente", "Status", "Conteúdo", "Sistema"})
            QVERIFY2(page.contains(QString::fromUtf8(heading)), heading);
        QVERIFY(page.contains(QStringLiteral("05/03/2026")));
    }
    QVERIFY(!pages[1].contains(QStringLiteral("Relação detalhada")));
    QVERIFY(pages[0].contains(QStringLiteral("Página 1 de 2")));
    QVERIFY(pages[1].contains(QStringLiteral("Página 2 de 2")));
    // In the order of sending: 09:00 first, DRJOAO-104; the last page holds the 09:17 to 09:19 ones, the
    // last of them DRJOAO-123 under "Cliente".
    QVERIFY(pages[0].indexOf(QStringLiteral("DRJOAO-104")) < pages[0].indexOf(QStringLiteral("DRJOAO-105")));
    QVERIFY(pages[0].contains(QStringLiteral("04/03/2026 09:00:00")));
    const QStringList lastPage = pages[1].split('\n');
    const auto heading = std::find_if(lastPage.begin(), lastPage.end(), [](const QString& line) {
        return line.contains(QStringLiteral("Cliente"));
    });
    const auto sender = std::find_if(lastPage.begin(), lastPage.end(), [](const QString& line) {
        return line.contains(QStringLiteral("DRJOAO-123"));
    });
    QVERIFY(heading != lastPage.end() && sender != lastPage.end() && heading < sender);
    // Text columns of pdftotext's layout: the sender starts where the heading does, give or take one.
    // Under Wine the headings are drawn a little wider and pdftotext joins touching words, which moves
    // its columns: there only the order is checked.
    if (!testing::RunningUnderWine())
        QVERIFY2(std::abs(sender->indexOf(QStringLiteral("DRJOAO-123")) -
                          heading->indexOf(QStringLiteral("Cliente"))) <= 1,
                 qPrintable(*heading + "\n" + *sender));
    QVERIFY(!pages[0].contains(QStringLiteral("DRJOAO-123")));

    QVERIFY(!SaveReportPdf(dir.path() + "/no/such/folder/relatorio.pdf", report));
}

void ReportTest::previewShowsEveryPageAt150Percent() {
    Table table;
    Fill(table);
    ReportPreviewDialog preview(ReportOverTable(RelatorioEnvios(), table, EncodeDate(2026, 3, 5)));
    preview.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.preview()->pageCount(), 2);
    QCOMPARE(preview.preview()->zoomFactor(), 1.5);
    QCOMPARE(preview.thumbnails()->count(), 2);
    preview.thumbnails()->setCurrentRow(1);
    QCOMPARE(preview.preview()->currentPage(), 2);
    QTemporaryDir dir;
    const QString folder = PictureFolder(dir);
    QVERIFY(preview.grab().save(folder + "/previa.png"));
    preview.salvarPdf(folder + "/salvo.pdf");
    QVERIFY(QFileInfo(folder + "/salvo.pdf").size() > 1000);
}

QTEST_MAIN(ReportTest)
#include "ReportTest.moc"
