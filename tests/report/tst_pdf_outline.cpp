// The PDF device's document properties and bookmarks, read back with qpdf's
// library, and the mode its file gets.
#include "PdfReader.h"
#include "ReportFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fixtures;
using namespace report;
using pdf_test::Bookmark;

namespace {

struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

} // namespace

TEST(PdfOutline, PropertiesAndNestedBookmarksReachTheFile) {
    QTemporaryDir dir;
    ShippingReport s(3, 2, 40); // several pages
    Group* order = s.report.FindGroup("ppGroup1");
    ASSERT_NE(order, nullptr);
    // Orders 1000 and 1001 under one packing list, order 1002 under another.
    order->Outline = [&] {
        const int n = s.boxes.Value(s.boxes.CurrentRow(), 0).toInt();
        return QStringList{QStringLiteral("Romaneio: %1").arg(n < 1002 ? 500 : 510),
                           QStringLiteral("Pedido: %1").arg(n)};
    };
    s.report.Info() = {QString::fromUtf8("Conferência de Expedição - Analítico"),
                       QStringLiteral("DEMO"), QString::fromUtf8("Relatório de Expedição")};
    const QString file = dir.filePath("r.pdf");
    PdfDevice device(file);
    s.report.PrintToDevice(device);

    QString error;
    const pdf_test::PdfFacts pdf = pdf_test::ReadPdf(file, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_GT(pdf.pages, 2);
    EXPECT_EQ(pdf.info.value("Title"), QString::fromUtf8("Conferência de Expedição - Analítico"));
    EXPECT_EQ(pdf.info.value("Author"), "DEMO");
    EXPECT_EQ(pdf.info.value("Subject"), QString::fromUtf8("Relatório de Expedição"));
    EXPECT_EQ(pdf.info.value("Creator"), QString::fromUtf8("Expedição"));
    ASSERT_EQ(pdf.outline.size(), 5u);
    EXPECT_EQ(pdf.outline[0], (Bookmark{0, "Romaneio: 500", 1}));
    EXPECT_EQ(pdf.outline[1], (Bookmark{1, "Pedido: 1000", 1}));
    EXPECT_EQ(pdf.outline[2].title, "Pedido: 1001");
    EXPECT_EQ(pdf.outline[2].depth, 1);
    EXPECT_EQ(pdf.outline[3].title, "Romaneio: 510");
    EXPECT_EQ(pdf.outline[3].depth, 0);
    EXPECT_EQ(pdf.outline[4].title, "Pedido: 1002");
    // Each points at the page where its order starts.
    for (const Bookmark& b : {pdf.outline[2], pdf.outline[4]}) {
        ASSERT_GT(b.page, 1) << b.title.toStdString();
        const QString order = b.title.section(' ', 1);
        const QStringList lines = [&] {
            TextDevice text;
            s.report.PrintToDevice(text);
            return text.Pages().value(b.page - 1).split('\n');
        }();
        EXPECT_TRUE(lines.filter(QRegularExpression("^Pedido:\\t" + order + "\\b")).size() == 1)
            << b.title.toStdString() << " on page " << b.page;
    }
}

TEST(PdfOutline, ATitleAloneIsKept) {
    QTemporaryDir dir;
    ShippingReport s(1, 1, 2);
    s.report.Info().title = "Relatório";
    const QString file = dir.filePath("r.pdf");
    PdfDevice device(file);
    s.report.PrintToDevice(device);
    const pdf_test::PdfFacts pdf = pdf_test::ReadPdf(file);
    EXPECT_EQ(pdf.info.value("Title"), QString::fromUtf8("Relatório"));
    EXPECT_FALSE(pdf.info.contains("Author"));
    EXPECT_TRUE(pdf.outline.empty());
}

TEST(OutputFiles, PdfAndTextGetTheUsualModeAndKeepAnExistingOne) {
    Umask mask(022);
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool pdf;
        bool existing; // a file with mode 0640 is there before
        int mode;
    };
    const Case cases[] = {
        {"new.pdf", true, false, 0644},
        {"new.txt", false, false, 0644},
        {"old.pdf", true, true, 0640},
        {"old.txt", false, true, 0640},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(c.name);
        if (c.existing) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("antes");
            old.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        }
        ShippingReport s(1, 1, 2);
        if (c.pdf) {
            PdfDevice device(file);
            s.report.PrintToDevice(device);
        } else {
            TextDevice device(file);
            s.report.PrintToDevice(device);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << c.name;
        EXPECT_EQ(int(st.st_mode & 0777), c.mode) << c.name;
        EXPECT_GT(QFileInfo(file).size(), 5) << c.name;
    }
}
