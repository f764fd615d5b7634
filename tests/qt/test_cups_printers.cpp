// The printers of a real CUPS scheduler: a private cupsd on a free port with
// one queue whose device URI holds a comma, listed, chosen as the default,
// its settings read and its driver options handed back to a QPrinter.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../support/scripted_ui.cpp"
#include "driver_settings_qt.h"
#include "print/devmode.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst.h"
#include "printer_catalogue_qt.h"
#include "print/engine.h"
#include "import_log_window.h"
#include "print_host.h"
#include "print_surface.h"
#include "store/ansi.h"

using namespace tallux;

namespace {

// The driver description for the test queue. The tests expect its A4 default and its Resolution
// option to be there, so everything is skipped when the file is absent.
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// A port of the loopback address that nobody listens on (0: none), or
// whether someone listens on one.
quint16 freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves the port at 0, which asks the system to pick a free one;
    // getsockname then tells which it was, in network byte order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    // Closed before the number is returned, because cupsd has to bind the same port itself.
    if (fd >= 0) close(fd);
    return port;
}

// A connection that is accepted means somebody listens there. It is closed at once without a byte
// sent, so it serves as a question that can be repeated.
bool listening(quint16 port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

}  // namespace

// One scheduler and one queue, "Kansliet", serve all the tests, which run in the order declared. A
// test that closes or stops the queue has to open it again and clear its jobs, because the import
// log test near the end expects no job to be waiting.
class TestCupsPrinters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip in initTestCase skips all the tests, so a machine without CUPS gives no failures.
        if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"}).isEmpty() ||
            QStandardPaths::findExecutable("lpadmin").isEmpty() || !QFile::exists(kPpd))
            QSKIP("cupsd, lpadmin or the CUPS-PDF driver is not installed");
        QVERIFY(dir_.isValid());
        port_ = freePort();
        QVERIFY(port_ != 0);
        const QString d = dir_.path();
        for (const char* sub : {"spool", "cache", "log", "state"}) QVERIFY(QDir(d).mkpath(sub));
        // The scheduler gives up root for lp; it must reach its directories.
        QFile::setPermissions(d, QFileDevice::Permissions(0x7777));
        // Qt's permission flags are hexadecimal digits, one each for owner, user, group and
        // others, so 0x7777 gives all four the right to read, write and enter.
        for (const char* sub : {"spool", "cache", "log", "state"})
            QFile::setPermissions(d + "/" + sub, QFileDevice::Permissions(0x7777));
        // Listens on the local machine alone, at the port just found. The open rules let lpadmin
        // and the other commands manage the queue without asking for a password.
        write(d + "/cupsd.conf", QString("Listen localhost:%1\nLogLevel warn\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                         "</Policy>\n")
                                     .arg(port_));
        // FileDevice Yes is needed because the queue prints to a file: address, which cupsd
        // otherwise refuses. The other lines keep spool, cache, state and logs inside the
        // temporary directory, away from the machine's own CUPS.
        QString files = QString("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                "TempDir %1/spool\nSandboxing Relaxed\nFileDevice Yes\n")
                            .arg(d);
        // Only root can hand its work over to another user. Started by an ordinary user, cupsd
        // runs on as that user.
        if (geteuid() == 0) files += "User lp\nGroup lp\n";
        write(d + "/cups-files.conf", files);
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground as a direct child of this process; otherwise it would
        // detach itself and cleanupTestCase could not stop it.
        cupsd_.start(QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"}),
                     {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        QVERIFY(cupsd_.waitForStarted());
        bool up = false;
        // Being started is not yet being ready. The port is tried up to 100 times with 100 ms
        // between, about ten seconds, and what cupsd wrote is shown if it does not come up.
        for (int i = 0; i < 100 && !up; ++i) {
            up = listening(port_);
            if (!up) QTest::qWait(100);
        }
        QVERIFY2(up, cupsd_.readAll().constData());
        server_ = QString("localhost:%1").arg(port_);
        // Set before this process looks up its first printer, or the machine's own scheduler would
        // be asked. Programs started from here inherit it.
        qputenv("CUPS_SERVER", server_.toUtf8());
        // The comma is there on purpose: a printer is written as "name,driver,port", and a comma
        // inside the port would break that text apart.
        uri_ = "file://" + d + "/ut,1.prn";
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, while
        // before it the same letter asks for encryption.
        QVERIFY(run("lpadmin", {"-h", server_, "-p", "Kansliet", "-v", uri_, "-E", "-P", kPpd}));
        QVERIFY(run("lpadmin", {"-h", server_, "-d", "Kansliet"}));
    }

    void cleanupTestCase() {
        // After a skip cupsd was not started, and there is nothing to stop.
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            cupsd_.waitForFinished(5000);
        }
    }

    void theQueueIsListedWithItsUriAsThePort() {
        QtPrinterCatalogue catalogue(dir_.filePath("tallux.pdf"));
        // The port text is made from the address with no comma left in it, so "Kansliet,CUPS,"
        // plus the port still divides into three parts.
        const Text port = PortFromUri(uri_.toStdString());
        QVERIFY(port.find(',') == Text::npos);
        QCOMPARE(QString::fromStdString(catalogue.defaultPrinter()), QString::fromStdString("Kansliet,CUPS," + port));
        const auto list = catalogue.printers();
        // The CUPS queue and, after it, the entry that prints to a PDF file.
        QCOMPARE(int(list.size()), 2);
        QCOMPARE(QString::fromStdString(PrinterText(list[0])), QString::fromStdString("Kansliet,CUPS," + port));
        QCOMPARE(QString::fromStdString(list[1].device), QString("PDF-fil"));

        tallux::test::ScriptedUi ui;
        UtskrInst u;
        QVERIFY(SetPrinter("", u.printer(), catalogue, ui));  // the default printer and its settings
        QCOMPARE(QString::fromStdString(u.printer().utenhet()), QString::fromStdString(port));
        QVERIFY(u.printer().harDevMode());
        DriverSettings s;
        // Reads the settings back out of the block stored with the printer, which shows that
        // SetPrinter filled it for this very queue.
        QVERIFY(DecodeDriverSettings(u.printer().devMode(), PrinterBlock::kDevModeSize, s));
        QCOMPARE(QString::fromStdString(s.device), QString("Kansliet"));
        QCOMPARE(s.paperCode, kPaperA4);  // the driver's own default paper
        QVERIFY(catalogue.printerContext(u.printer()));
    }

    void theDriversOptionsGoBackToThePrinter() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Kansliet");
        QVERIFY(printer.isValid());
        DriverSettings s = DriverSettingsOf(printer);
        // Replaces whatever options the printer reported with a single one, so the block carries a
        // known choice.
        s.options = {{"Resolution", "600dpi"}};
        s.orientation = DriverSettings::kLandscape;
        // The buffer is kDevModeMax bytes and its size goes along with the pointer to both the
        // encoder and the reader.
        std::vector<uint8_t> dm(kDevModeMax);
        EncodeDriverSettings(s, dm.data(), dm.size());

        // A fresh QPrinter, so landscape and 600 dpi can have come only from the encoded block.
        QPrinter again(QPrinter::HighResolution);
        again.setPrinterName("Kansliet");
        ApplyDriverSettings(again, dm.data(), dm.size());
        const DriverSettings back = DriverSettingsOf(again);
        QCOMPARE(back.orientation, DriverSettings::kLandscape);
        QCOMPARE(int(back.resolution), 600);
        // The driver may report further options, so the pair is searched for and the whole list is
        // not compared.
        QVERIFY(std::find(back.options.begin(), back.options.end(),
                          std::pair<std::string, std::string>("Resolution", "600dpi")) != back.options.end());

        // Settings made for another queue keep their paper, not its options.
        s.device = "Arkiv";
        // The block now names the queue "Arkiv" but is applied to "Kansliet". Landscape has to
        // carry over, while 1200 dpi, an option of the other queue, must not.
        s.options = {{"Resolution", "1200dpi"}};
        EncodeDriverSettings(s, dm.data(), dm.size());
        QPrinter other(QPrinter::HighResolution);
        other.setPrinterName("Kansliet");
        ApplyDriverSettings(other, dm.data(), dm.size());
        QCOMPARE(other.pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(DriverSettingsOf(other).resolution != 1200);
    }

    void aQueueThatRejectsJobsIsAFailureThatIsTold() {
        // The queue still exists but turns new jobs away, unlike cupsdisable further down, which
        // takes jobs and holds them.
        QVERIFY(run("cupsreject", {"-h", server_, "Kansliet"}));
        tallux::test::ScriptedUi ui;
        QtPrintHost host;
        host.setUi(&ui);
        const UtskrInst u = onKansliet();
        {
            PrintEngine pr(ui, host);
            // prinit finds the rejecting queue before anything is printed and returns false.
            // prexit is still called, and the engine is gone before the host is asked whether the
            // job failed.
            QVERIFY(!pr.prinit("medlemsrapport", u));
            pr.prexit(false);
        }
        QVERIFY(host.failed());
        // One box and no more: the cause has been told, and a general message on top of it would
        // hide it.
        QCOMPARE(int(ui.boxes.size()), 1);  // no "Kan ej skapa device context" besides
        QCOMPARE(QString::fromStdString(ansiToUtf8(ui.boxes[0].text)),
                 QString::fromUtf8("Skrivaren \"Kansliet\" tar inte emot utskrifter just nu; ingenting skrevs ut."));

        // Refused when the job is handed over (the queue closed after the
        // print began): CUPS's answer is kept and the job is a failure.
        PrinterSurface surface("Kansliet", u);
        // The surface is used directly, without the check made in prinit, while the queue is still
        // rejecting. The job starts and takes its page without complaint; the refusal comes first
        // from endDoc, when the job is handed over.
        QVERIFY(surface.ok());
        QCOMPARE(surface.startDoc("TALLUX:prov"), PrintError::None);
        surface.text(10, 10, "rad");
        QCOMPARE(surface.newFrame(), PrintError::None);
        QCOMPARE(surface.endDoc(), PrintError::General);
        QVERIFY2(!surface.refusal().isEmpty(), "CUPS's answer is kept");
        QVERIFY(!surface.submitted());
        // Opens the queue again for the tests that follow.
        QVERIFY(run("cupsaccept", {"-h", server_, "Kansliet"}));
    }

    void aStoppedQueueKeepsTheJobAndSaysSo() {
        // Stops the printing but not the accepting, so the job is taken in and stays in the queue.
        QVERIFY(run("cupsdisable", {"-h", server_, "Kansliet"}));
        tallux::test::ScriptedUi ui;
        QtPrintHost host;
        host.setUi(&ui);
        const UtskrInst u = onKansliet();
        {
            PrintEngine pr(ui, host);
            QVERIFY(pr.prinit("medlemsrapport", u));
            pr.prline("rad");
            pr.prexit(false);
        }
        // A waiting job is no failure: no box is shown and the status line tells the user why no
        // paper comes out.
        QVERIFY(!host.failed());
        QVERIFY(ui.boxes.empty());
        QCOMPARE(QString::fromStdString(ansiToUtf8(ui.lastStatus())),
                 QString::fromUtf8("Skrivaren \"Kansliet\" är stoppad: utskriften väntar i kön tills skrivaren "
                                   "startas igen."));
        QProcess lpstat;
        lpstat.start("lpstat", {"-h", server_, "-o", "Kansliet"});
        QVERIFY(lpstat.waitForFinished(10000));
        // lpstat names a job by its queue, a hyphen and a number, so the prefix is enough to find
        // it.
        QVERIFY2(lpstat.readAllStandardOutput().contains("Kansliet-"), "the job waits in the queue");
        // The waiting job is removed before the queue starts again, so it is not printed and does
        // not turn up in the import log test.
        run("cancel", {"-h", server_, "-a", "Kansliet"});
        QVERIFY(run("cupsenable", {"-h", server_, "Kansliet"}));
    }

    void theImportLogIsShownAndPrintedOnlyWhenAsked() {
        // A default printer is installed; the log still goes to the window.
        QtLogList log;
        log.begin("importlogg");
        for (int i = 1; i <= 400; ++i) log.line("rad " + std::to_string(i));
        bool shown = false;
        int rows = 0;
        // log.end() shows a modal window and does not return until that is closed. The zero timer
        // is set beforehand and fires inside the window's own event loop, where it looks at the
        // window and accepts it; without that the test would hang.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            shown = w && w->objectName() == "ImportLogWindow";
            if (auto* list = w ? w->findChild<QListView*>("logText") : nullptr) rows = list->model()->rowCount();
            QVERIFY(w && w->findChild<QPushButton*>("printButton"));
            if (w) w->accept();
        });
        log.end();
        QVERIFY(shown);
        // All 400 lines have to be in the list, however few of them the window can show at a time.
        QCOMPARE(rows, 400);
        QProcess lpstat;
        lpstat.start("lpstat", {"-h", server_, "-o"});
        QVERIFY(lpstat.waitForFinished(10000));
        // No job on any queue: showing the log must not print it, even though a default printer is
        // set.
        QCOMPARE(lpstat.readAllStandardOutput(), QByteArray());

        // Asked in the window: the print dialog, then the printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Kansliet");
        QVERIFY(QtLogList::Print(printer, "importlogg", {"rad 1", "rad 2"}));
        // "-W all" takes in finished jobs too, since a job this small may be done before the
        // question is put.
        lpstat.start("lpstat", {"-h", server_, "-W", "all", "-o"});
        QVERIFY(lpstat.waitForFinished(10000));
        // Either sign will do: the output file that the queue writes to, or a job in the list.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir_.filePath("ut,1.prn")) ||
                                     !lpstat.readAllStandardOutput().isEmpty(),
                                 20000);
    }

private:
    // A print setting on the queue "Kansliet".
    static UtskrInst onKansliet() {
        // Names the queue, the driver and the output but sets no driver settings of its own.
        UtskrInst u;
        u.printer().setDevice("Kansliet");
        u.printer().setDriver(kCupsDriver);
        u.printer().setUtenhet(kCupsOutput);
        return u;
    }
    // QVERIFY returns from the function it stands in, so a file that cannot be opened is recorded
    // as a failure and nothing is written to it.
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    static bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // False when the program cannot start, takes more than 20 seconds or ends with a code
        // other than 0. The warning carries the command and its output, as the QVERIFY around the
        // call shows no more than the expression.
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            qWarning() << program << args << p.readAll();
            return false;
        }
        return true;
    }

    // Declared before cupsd_ and so destroyed after it: the scheduler's process is gone before its
    // directory is deleted.
    QTemporaryDir dir_;
    quint16 port_ = 0;
    QString server_;
    QString uri_;
    QProcess cupsd_;
};

QTEST_MAIN(TestCupsPrinters)
#include "test_cups_printers.moc"
