#include "registration/RegisterSummary.h"

#include "base/Exceptions.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "registration/FNLife.h"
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
    AddLine(Lines, QStringLiteral("Заводской номер"), []() -> QString {
        CheckDriverResult(Driver->ReadSerialNumber());
        const QString Serial = TrimText(Driver->SerialNumber());
        return IsZeroSerial(Serial) ? QStringLiteral("не введен") : Serial;
    });
    AddLine(Lines, QStringLiteral("Версия ПО ККТ"), []() -> QString {
        CheckDriverResult(Driver->GetECRStatus());
        return OrNone(Driver->ECRSoftVersion()) + QStringLiteral(" от ") + DateText(Driver->ECRSoftDate());
    });
    try {
        const TFNLifeInfo FN = ReadFNLife();
        const QDate Today = QDate::currentDate();
        Lines.append(QStringLiteral("ФН: ") + OrNone(FN.Serial));
        QString State = FNStateText(FN.State);
        for (const QString &Warning : FNWarningTexts(FN, Today))
            State += QStringLiteral("; ") + Warning;
        Lines.append(QStringLiteral("Состояние ФН: ") + State);
        Lines.append(QStringLiteral("Срок действия ФН: ")
                     + (FN.ValidUntil.isValid() ? QStringLiteral("до ") + DateText(FN.ValidUntil)
                                                : QStringLiteral("не указан")));
    } catch (const Exception &E) {
        Lines.append(QStringLiteral("ФН: не удалось прочитать (") + E.Message() + u')');
    }
    AddLine(Lines, QStringLiteral("Регистрационный номер ККТ"),
            []() -> QString { return OrNone(ReadField(DeviceField::RNM)); });
    AddLine(Lines, QStringLiteral("ИНН пользователя"), []() -> QString { return OrNone(ReadField(DeviceField::INN)); });
    AddLine(Lines, QStringLiteral("Версия ФФД"), []() -> QString {
        const int Code = ReadFFDVersion();
        QString Name = QStringLiteral("код ") + QString::number(Code);
        FFDName(Code, Name);
        return Name;
    });
    AddLine(Lines, QStringLiteral("ОФД"), []() -> QString {
        QStringList Parts;
        if (const QString Name = TrimText(ReadField(DeviceField::OFDName)); !Name.isEmpty())
            Parts.append(Name);
        if (const QString INN = TrimText(ReadField(DeviceField::OFDINN)); !INN.isEmpty())
            Parts.append(QStringLiteral("ИНН ") + INN);
        // A model without the ОФД table has no server to name.
        if (ModelTableNumber(DeviceTable::OFD) > 0)
            if (const QString Server = TrimText(ReadField(DeviceField::OFDServer)); !Server.isEmpty())
                Parts.append(QStringLiteral("сервер ") + Server + u':'
                             + QString::number(ReadField(DeviceField::OFDPort)));
        return Parts.isEmpty() ? QStringLiteral("не задан") : Parts.join(QStringLiteral(", "));
    });
    AddLine(Lines, QStringLiteral("Неотправленных документов в ОФД"), []() -> QString {
        CheckDriverResult(Driver->FNGetInfoExchangeStatus());
        QString Text = QString::number(Driver->MessageCount());
        if (Driver->MessageCount() > 0 && Driver->Date().isValid())
            Text += QStringLiteral(", первый от ")
                    + QDateTime(Driver->Date(), Driver->Time()).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        return Text;
    });
    return Lines;
}
