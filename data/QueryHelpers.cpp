#include "data/QueryHelpers.h"

QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo) {
    if (Antigo.isEmpty())
        return Texto;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Texto.indexOf(Antigo, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(Texto).mid(from);
            return result;
        }
        result += QStringView(Texto).mid(from, at - from);
        result += Novo;
        from = at + Antigo.size();
    }
}

void SubstituiTextoSQL(QStringList& lines, const QString& Antigo, const QString& Novo) {
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i)
        lines[i] = SubstituiTexto(lines[i], Antigo, Novo);
}
