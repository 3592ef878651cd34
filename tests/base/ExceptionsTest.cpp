// The message of an exception as the user sees it.
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

QString MessageOf(const std::function<void()> &ARaise)
{
    try {
        ARaise();
    } catch (const std::exception &E) {
        return ExceptionMessage(E);
    }
    return QStringLiteral("<nothing raised>");
}

// Raises AOuter with AInner nested in it.
void RaiseNested(const std::function<void()> &AInner, const std::exception &AOuter)
{
    try {
        AInner();
    } catch (...) {
        std::throw_with_nested(Exception(ExceptionMessage(AOuter)));
    }
}

TEST(ExceptionMessage, OwnOtherAndNested)
{
    const struct
    {
        const char *Name;
        std::function<void()> Raise;
        QString Expected;
    } Cases[] = {
        {"own", [] { throw Exception(QStringLiteral("Нет связи с ККТ")); }, QStringLiteral("Нет связи с ККТ")},
        {"abort", [] { throw EAbort(QStringLiteral("Операция отменена")); }, QStringLiteral("Операция отменена")},
        {"other", [] { throw std::runtime_error("Ошибка записи"); }, QStringLiteral("Ошибка записи")},
        {"nested",
         [] {
             RaiseNested([] { throw Exception(QStringLiteral("Нет ответа")); },
                         Exception(QStringLiteral("Ошибка чтения")));
         },
         QStringLiteral("Нет ответа")},
        {"nested twice",
         [] {
             RaiseNested(
                 [] {
                     RaiseNested([] { throw std::runtime_error("Порт занят"); }, Exception(QStringLiteral("Связь")));
                 },
                 Exception(QStringLiteral("Поиск")));
         },
         QStringLiteral("Порт занят")},
        {"empty inner",
         [] { RaiseNested([] { throw Exception(QString()); }, Exception(QStringLiteral("Ошибка чтения"))); },
         QStringLiteral("Ошибка чтения")},
        {"inner not an exception", [] { RaiseNested([] { throw 5; }, Exception(QStringLiteral("Ошибка чтения"))); },
         QStringLiteral("Ошибка чтения")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(MessageOf(Case.Raise), Case.Expected) << Case.Name;
}

} // namespace
