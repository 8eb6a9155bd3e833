#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class TQuery;
}

// Small lookups and text utilities the module's windows share. Each lookup runs
// one short query of its own on the shared connection ("Data_Base") and keeps
// no state; database failures propagate to the caller (EDatabaseError), except
// in GetLogoEmpresa.

// The company's name in upper case (only the letters a to z change; accented
// letters stay as they are), an empty text for an unknown company, and
// "<Todas>" for a code <= 0, without asking the database.
QString GetNomeEmpresa(double Codigo);

// The logo of the session's current company, read from the stored Windows
// bitmap. A null image when there is none: no company row, a null logo, bytes
// that are not a bitmap, or any failure on the way (never an exception).
QImage GetLogoEmpresa();

// The name of the connected database user.
QString GetUsuario();

// The value of Coluna in the row of Tabela whose ChaveColuna equals Chave (bound
// as text: numbers in their shortest decimal form), with Extra as an added
// condition when it is not empty; null when no row matches. With several
// matching rows, the first one the server delivers. Tabela, Coluna, ChaveColuna
// and Extra become SQL text: they must come from the program, never from what
// a user typed.
QVariant GetValorCampo(const QString& Tabela, const QString& Coluna, const QString& ChaveColuna,
                       const QString& Extra, const QVariant& Chave);

// The session's current company code, as a variant holding a 32-bit integer.
QVariant GetEmpresaAtual();

// The server's current date and time.
QDateTime GetDataHoraServidor();

// Replaces every occurrence of Antigo in Texto by Novo, left to right; replaced
// text is never searched again, so Novo may contain Antigo. An empty Antigo is
// never found.
QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo);

// SubstituiTexto on each line of a statement; a marker split over two lines is
// not found.
void SubstituiTextoSQL(QStringList& lines, const QString& Antigo, const QString& Novo);
// The same on a query's SQL text, which closes the query.
void SubstituiTextoSQL(db::TQuery& Query, const QString& Antigo, const QString& Novo);

// The text of a value as the module writes variants: empty for null, whole
// numbers as they are, other numbers in their shortest form with the module's
// decimal separator, dates in its short date format.
QString VarToStr(const QVariant& value);
