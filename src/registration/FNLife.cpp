#include "registration/FNLife.h"

#include "device/TextUtils.h"
#include "device/untDriver.h"

namespace {
constexpr int NoEnd = 1000000;

QString DateText(const QDate &ADate)
{
    return ADate.toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

TFNLifeInfo ReadFNLife()
{
    TFNLifeInfo Info;
    CheckDriverResult(Driver->FNGetSerial());
    Info.Serial = TrimText(Driver->SerialNumber());
    CheckDriverResult(Driver->FNGetStatus());
    Info.State = TFNState(Driver->FNState());
    Info.Flags = Driver->FNWarningFlags();
    CheckDriverResult(Driver->FNGetExpirationTime());
    Info.ValidUntil = Driver->Date();
    return Info;
}

QString FNStateText(TFNState AState)
{
    switch (AState) {
    case TFNState::NotRegistered:
        return QStringLiteral("не зарегистрирован");
    case TFNState::Registered:
        return QStringLiteral("зарегистрирован");
    case TFNState::ArchiveClosed:
        return QStringLiteral("архив закрыт");
    }
    return QStringLiteral("состояние ") + QString::number(int(AState));
}

int FNDaysLeft(const TFNLifeInfo &AInfo, const QDate &AToday)
{
    return AInfo.ValidUntil.isValid() ? int(AToday.daysTo(AInfo.ValidUntil)) : NoEnd;
}

bool FNValidityEnding(const TFNLifeInfo &AInfo, const QDate &AToday)
{
    return FNDaysLeft(AInfo, AToday) <= FNEndingDays || (AInfo.Flags & FNWarning::ValidityEnding);
}

QStringList FNWarningTexts(const TFNLifeInfo &AInfo, const QDate &AToday)
{
    QStringList Texts;
    if (AInfo.Flags & FNWarning::UrgentReplacement)
        Texts.append(QStringLiteral("требуется срочная замена ФН"));
    const int Days = FNDaysLeft(AInfo, AToday);
    if (Days < 0)
        Texts.append(QStringLiteral("срок действия истек"));
    else if (FNValidityEnding(AInfo, AToday))
        Texts.append(Days <= FNEndingDays ? QStringLiteral("срок действия истекает через %1 дн.").arg(Days)
                                          : QStringLiteral("срок действия истекает"));
    if (AInfo.Flags & FNWarning::MemoryNearlyFull)
        Texts.append(QStringLiteral("память ФН почти заполнена"));
    if (AInfo.Flags & FNWarning::UnsentLimit)
        Texts.append(QStringLiteral("документ ждет отправки в ОФД более 30 дней"));
    return Texts;
}

QString FNLifeLine(const TFNLifeInfo &AInfo, const QDate &AToday)
{
    QString Line = QStringLiteral("ФН ") + AInfo.Serial + QStringLiteral(": ") + FNStateText(AInfo.State);
    if (AInfo.ValidUntil.isValid())
        Line += QStringLiteral(", действует до ") + DateText(AInfo.ValidUntil);
    for (const QString &Warning : FNWarningTexts(AInfo, AToday))
        Line += QStringLiteral("; ") + Warning;
    return Line;
}
