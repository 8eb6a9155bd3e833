#include "ui/Language.h"

#include <QTranslator>

namespace ui {

namespace {

// Compiled catalogue of each language; empty for the language of the sources.
const char* const kCatalogues[] = {"", ":/i18n/expedicao_es.qm", ":/i18n/expedicao_en.qm"};

TsiLangDispatcher* g_installed = nullptr;

} // namespace

TsiLangDispatcher::TsiLangDispatcher(QObject* parent) : QObject(parent) {}

TsiLangDispatcher::~TsiLangDispatcher() {
    if (g_installed == this)
        g_installed = nullptr;
}

const QStringList& TsiLangDispatcher::LangNames() {
    static const QStringList names = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                      QStringLiteral("English")};
    return names;
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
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
    emit LanguageChanged(language);
}

QString TsiLangDispatcher::Language() const {
    return LangNames().at(active_ - 1);
}

void TsiLangDispatcher::SetLanguage(const QString& name) {
    SetActiveLanguage(int(LangNames().indexOf(name)) + 1);
}

QString TsiLangDispatcher::Translate(const char* context, const char* source) const {
    if (translator_) {
        QString text = translator_->translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}

TsiLangDispatcher& LangDispatcher() {
    if (g_installed)
        return *g_installed;
    static TsiLangDispatcher fallback;
    return fallback;
}

TsiLangDispatcher* SetLangDispatcher(TsiLangDispatcher* dispatcher) {
    return std::exchange(g_installed, dispatcher);
}

TsiLang::TsiLang(QObject* owner) : QObject(owner) {}

void TsiLang::Add(const char* context, const char* source, Setter setter) {
    items_.push_back({context, source, std::move(setter)});
}

void TsiLang::SetLangDispatcher(TsiLangDispatcher* dispatcher) {
    if (dispatcher == dispatcher_)
        return;
    disconnect(link_);
    dispatcher_ = dispatcher;
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &TsiLangDispatcher::LanguageChanged, this, &TsiLang::apply);
    if (dispatcher->ActiveLanguage() != applied_)
        apply(dispatcher->ActiveLanguage());
}

void TsiLang::apply(int language) {
    if (!dispatcher_)
        return;
    for (const Item& item : items_)
        item.setter(dispatcher_->Translate(item.context, item.source));
    applied_ = language;
}

} // namespace ui
