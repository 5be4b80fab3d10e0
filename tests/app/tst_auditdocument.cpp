/*
 * Tests AuditDocument through made(), which builds a document by name in one of five states: a
 * whole download, a partial download (the extra 120), a key read, an opened file, or an opened
 * file whose label already carries a partial mark. Any other name, including the empty one, leaves
 * a fresh document. The tests compare the window title, the unsaved and partial flags, the
 * suggested save path and the marked label for these states. They also check that saving a partial
 * download clears only the unsaved flag and that clear() returns to the bare title.
 */
#include "app/AuditDocument.h"

#include <QtTest>

class TestAuditDocument : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void suggestedPath_data();
    void suggestedPath();
    void partialLabel_data();
    void partialLabel();
    void savedKeepsTheName();
};

namespace {
// A fixed time, so the expected file names and labels carry a known date.
const QDateTime march5(QDate(2024, 3, 5), QTime(10, 20, 30));

AuditDocument made(const QString& how)
{
    AuditDocument document;
    if (how == QLatin1String("download"))
        document.downloaded(QStringLiteral("123456"), march5);
    else if (how == QLatin1String("partial"))
        document.downloaded(QStringLiteral("123456"), march5, 120);
    else if (how == QLatin1String("key"))
        document.keyRead(QStringLiteral("654321"), march5);
    else if (how == QLatin1String("file"))
        document.opened(QStringLiteral("/tmp/a/lock.caud"), QStringLiteral("05/03/2024 10.20"));
    else if (how == QLatin1String("partial file"))
        document.opened(QStringLiteral("/tmp/a/lock.caud"),
                        QStringLiteral("05/03/2024 10.20 [scaricamento parziale]"));
    return document;
}
} // namespace

void TestAuditDocument::title_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("partial");
    // A fresh document shows only the program's name and counts as neither unsaved nor partial.
    QTest::newRow("nothing") << ""
                             << "Corvatex Audit" << false << false;
    QTest::newRow("download") << "download"
                              << "Lock 123456[*] - Corvatex Audit" << true << false;
    QTest::newRow("partial") << "partial"
                             << "Lock 123456 (partial)[*] - Corvatex Audit" << true << true;
    QTest::newRow("key") << "key"
                         << "Lock 654321[*] - Corvatex Audit" << true << false;
    // An opened file is named in the title by its file name and starts out saved.
    QTest::newRow("file") << "file"
                          << "lock.caud[*] - Corvatex Audit" << false << false;
    QTest::newRow("partial file") << "partial file"
                                  << "lock.caud (partial)[*] - Corvatex Audit" << false << true;
}

void TestAuditDocument::title()
{
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(bool, unsaved);
    QFETCH(bool, partial);
    const AuditDocument document = made(how);
    QCOMPARE(document.windowTitle(), title);
    QCOMPARE(document.isUnsaved(), unsaved);
    QCOMPARE(document.isPartial(), partial);
    // The partial status text is empty exactly when the document is not partial.
    QCOMPARE(document.partialStatus().isEmpty(), !partial);
}

void TestAuditDocument::suggestedPath_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    // The name is the serial number, then the date of the download: "123456" read on 5 March 2024
    // gives 123456_2024-03-05.caud.
    QTest::newRow("download") << "download"
                              << "/home/t/audits"
                              << "/home/t/audits/123456_2024-03-05.caud";
    // With no folder, the bare file name comes back.
    QTest::newRow("no folder yet") << "download"
                                   << ""
                                   << "123456_2024-03-05.caud";
    // A partial download adds "_partial" before the extension.
    QTest::newRow("partial") << "partial"
                             << "/x"
                             << "/x/123456_2024-03-05_partial.caud";
    // With neither serial number nor date, the name falls back to audit.caud.
    QTest::newRow("nothing known") << ""
                                   << "/x"
                                   << "/x/audit.caud";
}

void TestAuditDocument::suggestedPath()
{
    QFETCH(QString, how);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(made(how).suggestedPath(folder), path);
}

void TestAuditDocument::partialLabel_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("marked");
    QTest::newRow("whole download") << "download"
                                    << "05/03/2024"
                                    << "05/03/2024";
    // Only a partial document adds the mark to a label.
    QTest::newRow("partial download") << "partial"
                                      << "05/03/2024"
                                      << "05/03/2024 [partial download]";
    // Marked once, whatever language marked it.
    QTest::newRow("marked already") << "partial file"
                                    << "05/03/2024 [descarga parcial]"
                                    << "05/03/2024 [descarga parcial]";
}

void TestAuditDocument::partialLabel()
{
    QFETCH(QString, how);
    QFETCH(QString, label);
    QFETCH(QString, marked);
    const AuditDocument document = made(how);
    QCOMPARE(document.markedLabel(label), marked);
    // Whatever label results, it is recognised as partial exactly when the document is, whichever
    // language wrote the mark.
    QCOMPARE(AuditDocument::isPartialLabel(marked), document.isPartial());
}

void TestAuditDocument::savedKeepsTheName()
{
    // Saving under another name gives that name to the title but keeps the partial mark.
    AuditDocument document = made(QStringLiteral("partial"));
    document.saved(QStringLiteral("/x/mine.caud"));
    QVERIFY(!document.isUnsaved());
    QVERIFY(document.isPartial());
    QCOMPARE(document.filePath(), QStringLiteral("/x/mine.caud"));
    QCOMPARE(document.windowTitle(), QStringLiteral("mine.caud (partial)[*] - Corvatex Audit"));
    // clear() drops both the file name and the partial state.
    document.clear();
    QCOMPARE(document.windowTitle(), QStringLiteral("Corvatex Audit"));
}

QTEST_GUILESS_MAIN(TestAuditDocument)
#include "tst_auditdocument.moc"
