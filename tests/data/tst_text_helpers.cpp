#include "data/QueryHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(SubstituiTexto, ReplacesEachOccurrenceOnce) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    for (const Case& c : {Case{"a /*X*/ b /*X*/", "/*X*/", "[/*X*/]", "a [/*X*/] b [/*X*/]"},
                          Case{"abc", "", "z", "abc"}, Case{"abc", "d", "z", "abc"},
                          Case{"aaa", "aa", "b", "ba"}, Case{"Ab ab", "ab", "x", "Ab x"},
                          Case{"", "a", "b", ""}, Case{"ação", "ç", "c", "acão"}}) {
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.from),
                                 QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(SubstituiTextoSQL, WorksLineByLine) {
    QStringList lines{"SELECT A", "/*DETALHES*/", "FROM T /*DETA", "LHES*/"};
    SubstituiTextoSQL(lines, "/*DETALHES*/", ", B");
    EXPECT_EQ(lines, (QStringList{"SELECT A", ", B", "FROM T /*DETA", "LHES*/"}))
        << "a split marker is not found";
    QStringList none{"SELECT 1", "FROM DUAL"};
    SubstituiTextoSQL(none, "/*DETALHES*/", ", B");
    EXPECT_EQ(none, (QStringList{"SELECT 1", "FROM DUAL"}));
}

} // namespace
