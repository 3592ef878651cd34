#include "registration/RegisterSummary.h"

#include "core/Exceptions.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "registration/RegCodes.h"

#include <functional>

namespace {

QString DateText(const QDate &ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("нет");
}

QString OrNone(const QString &AText)
{
    const QString Text = TrimText(AText);
    return Text.isEmpty() ? QStringLiteral("нет") : Text;
}

bool IsZeroSerial(const QString &ASerial)
{
    for (QChar C : ASerial)
        if (C != u'0')
            return false;
    return true;
}

// One line "<label>: <value>"; a failure to read it becomes the line's value.
void AddLine(QStringList &ALines, const QString &ALabel, const std::function<QString()> &ARead)
{
    QString Value;
    try {
        Value = ARead();
    } catch (const Exception &E) {
        Value = QStringLiteral("не удалось прочитать (") + E.Message() + u')';
    }
    ALines.append(ALabel + QStringLiteral(": ") + Value);
}

} // namespace

QStringList ReadRegisterSummary()
{
    QStringList Lines;
    try {
        CheckDriverResult(Driver->GetDeviceMetrics());
    } catch (const Exception &E) {
        return {QStringLiteral("Нет связи с ККТ: ") + E.Message()};
    }
    Lines.append(QStringLiteral("Модель: ") + OrNone(Driver->UDescription()));
    AddLine(Lines, QStringLiteral("Заводской номер"), [] {
        CheckDriverResult(Driver->ReadSerialNumber());
        const QString Serial = TrimText(Driver->SerialNumber());
        return IsZeroSerial(Serial) ? QStringLiteral("не введен") : Serial;
    });
    AddLine(Lines, QStringLiteral("Версия ПО ККТ"), [] {
        CheckDriverResult(Driver->GetECRStatus());
        return OrNone(Driver->ECRSoftVersion()) + QStringLiteral(" от ") + DateText(Driver->ECRSoftDate());
    });
    AddLine(Lines, QStringLiteral("ФН"), [] {
        CheckDriverResult(Driver->FNGetSerial());
        return OrNone(Driver->SerialNumber());
    });
    AddLine(Lines, QStringLiteral("Регистрационный номер ККТ"), [] { return OrNone(ReadTableStr(18, 1, 3)); });
    AddLine(Lines, QStringLiteral("ИНН пользователя"), [] { return OrNone(ReadTableStr(18, 1, 2)); });
    AddLine(Lines, QStringLiteral("Версия ФФД"), [] {
        const int Code = ReadFFDVersion();
        QString Name = QStringLiteral("код ") + QString::number(Code);
        FFDName(Code, Name);
        return Name;
    });
    AddLine(Lines, QStringLiteral("ОФД"), [] {
        QString Text = OrNone(ReadTableStr(18, 1, 10)) + QStringLiteral(", ИНН ") + OrNone(ReadTableStr(18, 1, 12));
        // A model without the ОФД table has no server to name.
        if (ModelTableNumber(19) > 0)
            Text += QStringLiteral(", сервер ") + OrNone(ReadTableStr(19, 1, 1)) + u':'
                    + QString::number(ReadTableInt(19, 1, 2));
        return Text;
    });
    AddLine(Lines, QStringLiteral("Неотправленных документов в ОФД"), [] {
        CheckDriverResult(Driver->FNGetInfoExchangeStatus());
        return QString::number(Driver->MessageCount());
    });
    return Lines;
}
