/*
 * Checks three things: how the SMS detailed report is read from gateway XML into a table, how
 * report bands are laid out across pages, and how the window's report action asks the gateway for
 * one day and then shows or refuses the result. Loaded declares the report fields on a fresh table
 * and loads one XML text into it, so each test starts from an empty table of known shape. Column
 * reads one field from every record in table order. The fixture-based tests swap the window's show
 * callback for a recorder, so what would be displayed is checked as a list of record counts.
 */
#include "SmsFixture.h"
#include "core/DateTime.h"
#include "data/Table.h"
#include "sms/RelatorioSMS.h"
#include "sms/ReportLayout.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

struct Loaded {
    Table table{"tbRelatorioSMS"};
    // A parse failure is reported together with the XML text, but loading still runs on whatever
    // document resulted, so the later assertions show what an unreadable text produces.
    explicit Loaded(const std::string& xml) {
        DeclareRelatorioSMSFields(table);
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
        CarregarRelatorioXML(document, table);
    }
    // Walks the table's own cursor from first to eof, so after a call the table sits at eof. Tests
    // that then read a single record reposition with first or last.
    std::vector<std::string> Column(const char* field) {
        std::vector<std::string> out;
        for (table.first(); !table.eof(); table.next())
            out.push_back(table.fieldByName(field).asString());
        return out;
    }
};

// Element names match regardless of case (content, REQUESTDATE), child order does not matter, and
// the unknown Extra element is ignored. Long values are cut to their field width: the 24-character
// sender keeps its first 15 characters, and the 17-digit receiver keeps its first 13.
TEST(RelatorioSMS, RecordsFromElementsInAnyOrderWithExtrasIgnoredAndLongTextsCut) {
    Loaded r("<DetailedReport>"
             "<Message><Receiver>5541999990000</Receiver><Sender>DRJOAO-123</Sender><Status>Entregue</Status>"
             "<RequestDate>2013-03-05T14:22:31.123</RequestDate><Content>Lembrete</Content>"
             "<DlrStatus>DELIVRD</DlrStatus><SystemMessage>ok</SystemMessage><Extra>x</Extra></Message>"
             "<Message><content>Outro</content><REQUESTDATE>2013-03-05T09:00:00</REQUESTDATE>"
             "<Sender>UM-REMETENTE-MUITO-LONGO</Sender><Receiver>55419999900001234</Receiver></Message>"
             "</DetailedReport>");
    ASSERT_EQ(r.table.recordCount(), 2u);
    // Kept in the order of sending: the 09:00 message first.
    EXPECT_EQ(r.Column("Content"), (std::vector<std::string>{"Outro", "Lembrete"}));
    EXPECT_EQ(r.Column("Sender"), (std::vector<std::string>{"UM-REMETENTE-MU", "DRJOAO-123"}));
    EXPECT_EQ(r.Column("Receiver"), (std::vector<std::string>{"5541999990000", "5541999990000"}));
    // A message with no DlrStatus element leaves that field empty rather than skipping the record.
    EXPECT_EQ(r.Column("DlrStatus"), (std::vector<std::string>{"", "DELIVRD"}));
    // The last record is the 14:22 message. Its expected value has whole seconds only, so the .123
    // fraction in the request date is not kept.
    r.table.last();
    EXPECT_EQ(r.table.fieldByName("DataHoraEnvio").asDateTime(),
              DateTime(EncodeDate(2013, 3, 5).days + EncodeTime(14, 22, 31).days));
}

TEST(RelatorioSMS, SendTimeFromTheRequestDate) {
    struct Case {
        std::string requestDate;
        bool empty;
        DateTime expected;
    };
    const std::vector<Case> cases = {
        {"2013-03-05 14:22:31", false, DateTime(EncodeDate(2013, 3, 5).days + EncodeTime(14, 22, 31).days)},
        {"2013-03-05", false, EncodeDate(2013, 3, 5)}, // no time written: midnight
        {"2013-03-05T25:10:00", true, {}},             // an impossible time: empty
        {"2013-03-05T08:61:00", true, {}},
        {"2013-02-30T08:00:00", false, EncodeTime(8, 0, 0)}, // no such date: the time on day 0
    };
    // Each case loads its own one-message document, so a value left behind by an earlier case
    // cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requestDate);
        Loaded r("<R><M><RequestDate>" + c.requestDate + "</RequestDate></M></R>");
        ASSERT_EQ(r.table.recordCount(), 1u);
        r.table.first();
        const Field& sent = r.table.fieldByName("DataHoraEnvio");
        // Nullness is checked for every case, but the value only for non-empty ones, because a
        // null field's date is not meaningful.
        EXPECT_EQ(sent.isNull(), c.empty);
        if (!c.empty) {
            EXPECT_EQ(sent.asDateTime(), c.expected);
        }
    }
}

// Loading into a table that already holds records clears it first. The record from the earlier
// load is gone even though the new root has no children at all.
TEST(RelatorioSMS, ARootWithoutChildrenGivesNoRecordAndReplacesTheOldOnes) {
    Loaded r("<R><M><Content>velho</Content></M></R>");
    pugi::xml_document empty;
    empty.load_string("<DetailedReport/>");
    CarregarRelatorioXML(empty, r.table);
    EXPECT_TRUE(r.table.isEmpty());
}

TEST(ReportLayout, DetailsFillAPageAndGoOnTheNextBeforeTheFooter) {
    const ReportLayout layout = RelatorioEnvios();
    // Page 1: 284.3 mm less title, header and footer leaves room for 17 details of 15.1 mm; the others
    // less header and footer, 17 too.
    struct Case {
        std::size_t records;
        std::vector<std::size_t> perPage;
    };
    for (const Case& c :
         {Case{0, {0}}, Case{1, {1}}, Case{17, {17}}, Case{18, {17, 1}}, Case{35, {17, 17, 1}}}) {
        SCOPED_TRACE(c.records);
        const std::vector<ReportPage> pages = PaginateReport(layout, c.records);
        ASSERT_EQ(pages.size(), c.perPage.size());
        std::size_t next = 0;
        // Every page must open with the title on page one or a page header after it, end with the
        // footer, and keep each detail above that footer.
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& bands = pages[p].bands;
            EXPECT_EQ(bands.front().kind, p == 0 ? PlacedBand::Kind::Title : PlacedBand::Kind::PageHeader);
            // The footer top is 284.3 less its 7.1 mm height, and it sits there on every page,
            // including the single page produced for zero records.
            EXPECT_EQ(bands.back(), (PlacedBand{PlacedBand::Kind::PageFooter, 284.3 - 7.1, 0}));
            std::size_t details = 0;
            double bottom = 0;
            for (const PlacedBand& b : bands) {
                if (b.kind != PlacedBand::Kind::Detail) continue;
                // Record numbers continue across pages: page two of 18 records starts at record
                // 17, and none is skipped or repeated.
                EXPECT_EQ(b.record, next++);
                // This keeps the lower edge of the page's last detail, which must not reach the
                // footer's top at 277.2.
                bottom = b.top + layout.detail.height;
                ++details;
            }
            EXPECT_EQ(details, c.perPage[p]);
            EXPECT_LE(bottom, 284.3 - 7.1);
        }
        EXPECT_EQ(next, c.records);
    }
    EXPECT_EQ(PageNumberText(1, 2), "P\xE1gina 1 de 2");
}

// Reports are recorded by their record count instead of being drawn. The period is fixed to one
// day, so the request URL can be compared exactly.
class Relatorio : public testing::SmsFixture {
protected:
    Relatorio() {
        frm->mostrarRelatorio = [this](Table& t) { shown.push_back(t.recordCount()); };
        frm->cmInicioRelatorio = EncodeDate(2026, 3, 4);
        frm->cmFimRelatorio = EncodeDate(2026, 3, 4);
    }
    std::vector<std::size_t> shown;
};

TEST_F(Relatorio, ADayOfMessagesIsAskedForFoldedAndShown) {
    sms->body("<?xml version=\"1.0\" encoding=\"utf-8\"?><DetailedReport><Message>"
              "<RequestDate>2026-03-04T10:00:00</RequestDate><Sender>DRJOAO-123</Sender>"
              "<Content>Confirma\xC3\xA7\xC3\xA3o da consulta</Content></Message></DetailedReport>");
    frm->acRelatorioExecute();
    ASSERT_EQ(sms->urls.size(), 1u);
    // The period runs from midnight to 23:59:59 of the same date, with the space between date and
    // time sent as %20, and all messages are asked for whether delivered or not.
    EXPECT_EQ(sms->urls[0], "https://gw.test/api/CHAVE1/detailedreport?startDate=2026-03-04%2000:00:00"
                            "&endDate=2026-03-04%2023:59:59&delivered=all");
    EXPECT_EQ(shown, std::vector<std::size_t>{1});
    frm->tbRelatorioSMS.first();
    // The UTF-8 Content arrives in the table with its accented letters folded to plain ones.
    EXPECT_EQ(frm->tbRelatorioSMS.fieldByName("Content").asString(), "Confirmacao da consulta");
    EXPECT_EQ(frm->tbRelatorioSMS.fieldByName("Sender").asString(), "DRJOAO-123");
    EXPECT_TRUE(ui.messages.empty());
}

// Each case primes the fake gateway's next answer: an empty report, a transport failure, missing
// TLS, and a body that is not XML. Each must end in exactly one message that begins with the given
// text.
TEST_F(Relatorio, NothingToShowOrAFailureIsToldAndNoReportIsShown) {
    struct Case {
        std::function<void()> answer;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[this] { sms->body("<DetailedReport/>"); }, "Nenhum registro encontrado"},
        {[this] { sms->failure("Tempo de espera esgotado"); }, "Tempo de espera esgotado"},
        {[this] { sms->tlsMissing(); }, "sem SSL"},
        {[this] { sms->body("<html><body>erro"); }, "Resposta inv\xE1lida do gateway de SMS: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared on every pass so that texts() holds only this run's messages and the count of
        // one is meaningful.
        ui.messages.clear();
        c.answer();
        frm->acRelatorioExecute();
        ASSERT_EQ(ui.texts().size(), 1u);
        EXPECT_TRUE(ui.texts()[0].starts_with(c.message)) << ui.texts()[0];
    }
    // Checked once after all cases: none of the four outcomes reached the show callback.
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace orvalis
