#pragma once

#include <QMap>
#include <QString>
#include <vector>

namespace pdf_test {

// A bookmark of a PDF: its depth (0 at the top), title and the page it
// points to (1-based; 0 when it points nowhere).
struct Bookmark {
    int depth = 0;
    QString title;
    int page = 0;
    bool operator==(const Bookmark&) const = default;
};

struct PdfFacts {
    QMap<QString, QString> info;   // "Title", "Author", "Subject", "Creator", ...
    std::vector<Bookmark> outline; // depth first, in reading order
    int pages = 0;
};

// Reads a PDF file with qpdf's library; a file qpdf cannot read fails the
// calling test through an exception's message in `error`.
PdfFacts ReadPdf(const QString& fileName, QString* error = nullptr);

} // namespace pdf_test
