#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace ui {

// Built-in texts of the suite's controls (date editors, radio groups, grid
// views) that a translation file can replace. Radio groups show only the items
// a window gives them and have none of their own.
enum class ControlTextId {
    DateEditToday,       // date editor popup: button that picks today
    DateEditClear,       // date editor popup: button that empties the date
    DateEditInvalidDate, // date editor: message for a text that is not a date
    GridNoData,          // grid view without rows
};

struct ControlTextInfo {
    ControlTextId id;
    const char* key;     // the key of the text in a translation file
    const char* builtIn; // the text when no translation replaces it
};
// Every text above, in order.
const std::vector<ControlTextInfo>& ControlTextCatalog();

// The controls' localizer. It holds the languages of a translation file, one
// section per language, and while it is active the controls show the texts of
// the selected language; a text the language does not give stays built-in.
//
// Translation file (UTF-8; a file that is not valid UTF-8 is read as
// Windows-1252):
//
//   ; comment (also # comment); blank lines are ignored
//   [Portuguese]                 <- language index 0: sections count in file order
//   DateEdit.Today=Hoje
//   [Spanish]                    <- language index 1
//   DateEdit.Today=Hoy
//   GridView.NoData=<No hay datos para mostrar>
//
// A key is one of ControlTextCatalog()'s; unknown keys and lines that are not
// "key=value" are ignored. Keys and values are trimmed; a value may be wrapped
// in double quotes to keep blanks at its ends. Lines before the first section
// belong to no language.
class TControlLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TControlLocalizer(QObject* parent = nullptr);

    // Reads a translation file, replacing the languages held. Throws Exception
    // when the file cannot be read. Selection and activity are unchanged.
    void LoadFromFile(const QString& fileName);
    // Reads translations from text in the format above.
    void LoadFromText(const QString& text);
    // Forgets the languages held and deactivates: built-in texts again.
    void Clear();

    QString FileName() const { return fileName_; }
    // Section names, in file order.
    QStringList Languages() const;

    int LanguageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index);
    bool Active() const { return active_; }
    void SetActive(bool active);

    // The text the controls show: the selected language's while active and
    // present, the built-in one otherwise.
    QString Text(ControlTextId id) const;

signals:
    // The texts the controls show may have changed.
    void Changed();

private:
    struct Language {
        QString name;
        std::map<QString, QString> texts;
    };
    std::vector<Language> languages_;
    QString fileName_;
    int languageIndex_ = 0;
    bool active_ = false;
};

// The module's one localizer, which the controls read.
TControlLocalizer& ControlLocalizer();
// What the controls show for a text: ControlLocalizer().Text(id).
QString ControlText(ControlTextId id);

// The file name of the optional translation file in the host's folder.
inline constexpr const char* kControlTranslationFile = "traducaodevexpress.ini";
// Module start-up: when folder holds the translation file, loads it into the
// localizer, selects the language with index 1 (the second section) and
// activates it; returns whether it did. Without the file, or with one that
// cannot be read, nothing changes and the controls keep their built-in texts. folder empty: the folder of the
// running executable (the host's).
bool LoadControlTranslations(TControlLocalizer& localizer, const QString& folder = {});

} // namespace ui
