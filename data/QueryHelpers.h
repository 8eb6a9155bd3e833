#pragma once

#include <QString>
#include <QStringList>

// Text helpers shared by the module's windows.

// Replaces every occurrence of Antigo in Texto by Novo, left to right; replaced
// text is never searched again, so Novo may contain Antigo. An empty Antigo is
// never found.
QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo);

// SubstituiTexto on each line of a statement; a marker split over two lines is
// not found.
void SubstituiTextoSQL(QStringList& lines, const QString& Antigo, const QString& Novo);
