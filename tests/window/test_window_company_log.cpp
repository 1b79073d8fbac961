// The window and the company log on the real PostgreSQL server ./test.sh starts
// (KVR_TEST_POSTGRES): entries pushed in the background or left waiting with the reason in
// the status tooltip, the waiting ones pushed at the next start, the URL named once in
// Panel > Company log..., and the site window reading every station's entries first.

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

#include "company_log_link.h"
#include "company_test_database.h"
#include "files/configuration_file_io.h"
#include "panel_fixture.h"
#include "records/company_log.h"
#include "site_window.h"

using namespace kvr;

class TestWindowCompanyLog : public QObject, PanelFixture {
    Q_OBJECT

    QTemporaryDir folder;
    QString station_;
    QString path(const QString& name) const { return folder.filePath(name); }
    QString tooltip() const { return form->findChild<QTextEdit*>("Text1")->toolTip(); }
    // The entries of the company log, as a new laptop pulls them.
    QStringList company_panels() {
        static int laptops = 0;
        records::CommissioningLog laptop(path(QStringLiteral("laptop%1.sqlite").arg(++laptops)));
        const records::CompanyRead read = records::pull_first(laptop, station_);
        if (!read.reached) return {read.failure};
        QStringList names;
        for (const records::Record& entry : laptop.entries({}).entries)
            names << entry.panel_name;
        return names;
    }
    void write_panel(const char* name) {
        for (int n = 1; n <= 43; n += 2)
            list(n)->setCurrentRow(0);
        form->findChild<QLineEdit*>("Text2")->setText(QString::fromUtf8(name));
        connect_panel();
        click("WRITE_CONFIG");
        QCOMPARE(status(), StatusTexts::programmed);
    }

  private slots:
    void initTestCase() {
        const QString server = qEnvironmentVariable("KVR_TEST_POSTGRES");
        if (server.isEmpty())
            QSKIP("no PostgreSQL server was started for this test: ./test.sh starts one and "
                  "names it in KVR_TEST_POSTGRES");
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("settings"));
        const QString database = QStringLiteral("kvr_window_company_%1").arg(::getpid());
        const QString admin = new_database(server, database);
        QVERIFY(!admin.isEmpty());
        QCOMPARE(records::init_company_log(admin, "kvr_station"), std::nullopt);
        station_ = url_of(server, database, "kvr_station");
    }

    // Named once in the menu and pushed after the write; with the server away (for this run)
    // the write is as good and the entry waits, and the next window pushes it at its start,
    // from the URL it remembers. A URL with a password is refused; an empty one clears it.
    void pushed_or_waiting_then_pushed_at_start() {
        new_window();
        form->set_commissioning_log(path("log.sqlite"));
        dialogs.text_answers = {station_};
        form->choose_company_log();
        write_panel("LOBBY");
        QTRY_VERIFY2(tooltip().startsWith("Pushed to the company log"), qPrintable(tooltip()));
        QCOMPARE(company_panels(), QStringList{"LOBBY"});

        const QString away = QString(station_).replace("host=", "host=/nonexistent");
        form->company_log().set_url(away);
        write_panel("HALL");
        QTRY_VERIFY2(tooltip().startsWith("Waits to be pushed to the company log"),
                     qPrintable(tooltip()));
        QVERIFY2(tooltip().contains("cannot be reached"), qPrintable(tooltip()));
        dialogs.text_answers = {"postgresql://kvr:secret@localhost/kvr"};
        form->choose_company_log();
        QVERIFY(dialogs.messages.back().text.contains("password"));
        QCOMPARE(form->company_log().url(), std::optional(away));
        form.reset();
        QCOMPARE(company_panels(), QStringList{"LOBBY"});

        new_window();
        form->set_commissioning_log(path("log.sqlite"));
        QCOMPARE(form->company_log().url(), std::optional(station_));
        QTRY_VERIFY2(tooltip().startsWith("Pushed"), qPrintable(tooltip()));
        QCOMPARE(company_panels(), (QStringList{"HALL", "LOBBY"}));
        dialogs.text_answers = {""};
        form->choose_company_log();
        QCOMPARE(form->company_log().url(), std::nullopt);
        QVERIFY(!QSettings().contains("log/company"));
    }

    // A laptop that never programmed the site's panel sees it proven once the site window
    // has read the company log.
    void site_window_reads_the_company_log_first() {
        Configuration configuration;
        configuration.panel_name = "ATRIUM";
        configuration.codes.fill(kNotAssigned);
        configuration.codes[0] = 3;
        const QString site = path("site");
        QVERIFY(QDir().mkpath(site));
        QVERIFY(!save_configuration_file(site + "/atrium.kcf", record_of(configuration)));
        new_window();
        form->set_commissioning_log(path("first.sqlite"));
        form->company_log().set_url(station_);
        QVERIFY(form->open_configuration_file(site + "/atrium.kcf"));
        connect_panel();
        click("WRITE_CONFIG");
        QTRY_VERIFY2(tooltip().startsWith("Pushed"), qPrintable(tooltip()));

        new_window();
        form->set_commissioning_log(path("second.sqlite"));
        form->company_log().set_url(station_);
        SiteWindow window(site, *form);
        QLabel* summary = window.findChild<QLabel*>();
        QTRY_VERIFY2(summary->text().contains("COMPANY LOG READ "), qPrintable(summary->text()));
        QVERIFY2(summary->text().startsWith("1 panels, 1 proven"), qPrintable(summary->text()));
    }
};

QTEST_MAIN(TestWindowCompanyLog)
#include "test_window_company_log.moc"
