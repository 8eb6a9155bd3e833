#include "PdfReader.h"

#include <QFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace pdf_test {

namespace {

void walk(std::vector<QPDFOutlineObjectHelper> items, int depth,
          const std::map<QPDFObjGen, int>& pageOf, std::vector<Bookmark>& out) {
    for (QPDFOutlineObjectHelper& item : items) {
        Bookmark b;
        b.depth = depth;
        b.title = QString::fromStdString(item.getTitle());
        QPDFObjectHandle page = item.getDestPage();
        if (!page.isNull()) {
            const auto it = pageOf.find(page.getObjGen());
            if (it != pageOf.end())
                b.page = it->second;
        }
        out.push_back(b);
        walk(item.getKids(), depth + 1, pageOf, out);
    }
}

} // namespace

PdfFacts ReadPdf(const QString& fileName, QString* error) {
    PdfFacts facts;
    try {
        QPDF pdf;
        const QByteArray path = QFile::encodeName(fileName);
        pdf.processFile(path.constData());
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary())
            for (auto [key, value] : info.getDictAsMap())
                if (value.isString())
                    facts.info.insert(QString::fromStdString(key.substr(1)),
                                      QString::fromStdString(value.getUTF8Value()));
        std::map<QPDFObjGen, int> pageOf;
        int n = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            pageOf[page.getObjectHandle().getObjGen()] = ++n;
        facts.pages = n;
        QPDFOutlineDocumentHelper outline(pdf);
        walk(outline.getTopLevelOutlines(), 0, pageOf, facts.outline);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return facts;
}

} // namespace pdf_test
