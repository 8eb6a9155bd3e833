#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTranslator;

namespace ui {

// The language dispatcher: the module's language, numbered from 1 (1
// "Portuguese", 2 "Spanish", 3 "English"). Every language component linked to
// it follows a switch at once, in windows open now and in windows created
// later.
//
// The texts come from Qt Linguist: .ts sources compiled to .qm files
// (":/i18n/expedicao_es.qm", ":/i18n/expedicao_en.qm") and read through a
// QTranslator; Portuguese is the language the sources are written in and needs
// none. The dispatcher keeps its translator to itself instead of installing it
// on the application, and tells its components directly instead of through
// LanguageChange events: the module lives inside a host whose own windows and
// translators a switch must not touch, only the windows linked to the
// dispatcher change language (the others stay in Portuguese), and a switch must
// have retitled the open windows when it returns, where LanguageChange events
// are only posted.
class TLanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TLanguageDispatcher(QObject* parent = nullptr);
    ~TLanguageDispatcher() override;

    int NumOfLanguages() const { return int(LangNames().size()); }
    static const QStringList& LangNames();

    int ActiveLanguage() const { return active_; }
    // Switches every linked component to the language. Setting the active
    // language again does nothing; a number outside 1 to NumOfLanguages selects
    // language 1.
    void SetActiveLanguage(int language);
    // The active language's name; setting an unknown name selects language 1.
    QString Language() const;
    void SetLanguage(const QString& name);

    // The text of the active language for a source text of the given context:
    // its compiled translation, or the source itself.
    QString Translate(const char* context, const char* source) const;

    // Whether Qt's own texts (its file dialogs, the edit menus of its
    // controls) follow the active language: Qt's catalogue of the language is
    // then installed on Qt's application object, which must exist (turning
    // this on again once it does installs it), until this is turned off or
    // the dispatcher goes. Unlike the module's texts these reach every window
    // of the process, the host's included, while they are installed.
    bool TranslatesQt() const { return translatesQt_; }
    void SetTranslatesQt(bool on);

signals:
    void LanguageChanged(int language);

private:
    void applyQtTranslator();
    void removeQtTranslator();

    int active_ = 1;
    std::unique_ptr<QTranslator> translator_;
    bool translatesQt_ = false;
    std::unique_ptr<QTranslator> qtTranslator_;
    int qtLanguage_ = 0;
};

// The dispatcher every printable window links to: the one installed by the
// module's data module, or else a default one of the process (for tests and
// for windows created without a data module).
TLanguageDispatcher& LangDispatcher();
// Installs the shared dispatcher (nullptr: back to the default). Windows linked
// before keep their link. Returns the previous one (nullptr for the default).
TLanguageDispatcher* SetLangDispatcher(TLanguageDispatcher* dispatcher);

// A window's language component: the list of its translatable texts (window
// caption, button captions and hints, …), each a source text of a Linguist
// context with the setter that shows it. Data-related properties are never in
// the list. Linked to a dispatcher, it applies the dispatcher's language at
// once unless that is language 1, in which the window keeps the texts it was
// built with, and follows every switch after.
class TLanguageComponent : public QObject {
    Q_OBJECT
public:
    using Setter = std::function<void(const QString&)>;

    explicit TLanguageComponent(QObject* owner);

    void Add(const char* context, const char* source, Setter setter);

    TLanguageDispatcher* LangDispatcher() const { return dispatcher_; }
    void SetLangDispatcher(TLanguageDispatcher* dispatcher);

    // The language the component's texts are in.
    int ActiveLanguage() const { return applied_; }

private:
    struct Item {
        const char* context;
        const char* source;
        Setter setter;
    };
    void apply(int language);

    std::vector<Item> items_;
    QPointer<TLanguageDispatcher> dispatcher_;
    QMetaObject::Connection link_;
    int applied_ = 1;
};

} // namespace ui
