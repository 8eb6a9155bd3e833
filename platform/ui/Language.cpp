#include "ui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

// Compiled catalogue of each language; empty for the language of the sources.
const char* const kCatalogues[] = {"", ":/i18n/expedicao_es.qm", ":/i18n/expedicao_en.qm"};

// Qt's own catalogue of each language (its dialogs' and menus' texts).
const char* const kQtCatalogues[] = {"qtbase_pt_BR", "qtbase_es", "qtbase_en"};

TLanguageDispatcher* g_installed = nullptr;

} // namespace

TLanguageDispatcher::TLanguageDispatcher(QObject* parent) : QObject(parent) {}

TLanguageDispatcher::~TLanguageDispatcher() {
    if (g_installed == this)
        g_installed = nullptr;
    removeQtTranslator();
}

void TLanguageDispatcher::SetTranslatesQt(bool on) {
    translatesQt_ = on;
    applyQtTranslator();
}

void TLanguageDispatcher::removeQtTranslator() {
    if (qtTranslator_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
    qtLanguage_ = 0;
}

void TLanguageDispatcher::applyQtTranslator() {
    // Qt's texts are translated only through translators installed on its
    // application object, which must exist first.
    if (!translatesQt_ || !QCoreApplication::instance()) {
        removeQtTranslator();
        return;
    }
    if (qtTranslator_ && qtLanguage_ == active_)
        return;
    removeQtTranslator();
    auto translator = std::make_unique<QTranslator>();
    // Without Qt's catalogue the texts stay as Qt writes them.
    if (!translator->load(QString::fromLatin1(kQtCatalogues[active_ - 1]),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
    qtLanguage_ = active_;
}

const QStringList& TLanguageDispatcher::LangNames() {
    static const QStringList names = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                      QStringLiteral("English")};
    return names;
}

void TLanguageDispatcher::SetActiveLanguage(int language) {
    if (language < 1 || language > NumOfLanguages())
        language = 1;
    if (language == active_)
        return;
    std::unique_ptr<QTranslator> translator;
    if (const QString file = QString::fromLatin1(kCatalogues[language - 1]); !file.isEmpty()) {
        translator = std::make_unique<QTranslator>();
        // A catalogue that is not there leaves the texts in the sources' language.
        if (!translator->load(file))
            translator.reset();
    }
    translator_ = std::move(translator);
    active_ = language;
    applyQtTranslator();
    emit LanguageChanged(language);
}

QString TLanguageDispatcher::Language() const {
    return LangNames().at(active_ - 1);
}

void TLanguageDispatcher::SetLanguage(const QString& name) {
    SetActiveLanguage(int(LangNames().indexOf(name)) + 1);
}

QString TLanguageDispatcher::Translate(const char* context, const char* source) const {
    if (translator_) {
        QString text = translator_->translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}

TLanguageDispatcher& LangDispatcher() {
    if (g_installed)
        return *g_installed;
    static TLanguageDispatcher fallback;
    return fallback;
}

TLanguageDispatcher* SetLangDispatcher(TLanguageDispatcher* dispatcher) {
    return std::exchange(g_installed, dispatcher);
}

TLanguageComponent::TLanguageComponent(QObject* owner) : QObject(owner) {}

void TLanguageComponent::Add(const char* context, const char* source, Setter setter) {
    items_.push_back({context, source, std::move(setter)});
}

void TLanguageComponent::SetLangDispatcher(TLanguageDispatcher* dispatcher) {
    if (dispatcher == dispatcher_)
        return;
    disconnect(link_);
    dispatcher_ = dispatcher;
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &TLanguageDispatcher::LanguageChanged, this,
                    &TLanguageComponent::apply);
    if (dispatcher->ActiveLanguage() != applied_)
        apply(dispatcher->ActiveLanguage());
}

void TLanguageComponent::apply(int language) {
    if (!dispatcher_)
        return;
    for (const Item& item : items_)
        item.setter(dispatcher_->Translate(item.context, item.source));
    applied_ = language;
}

} // namespace ui
