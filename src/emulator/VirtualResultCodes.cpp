#include "emulator/VirtualResultCodes.h"

// Every refusal of the register and its fiscal storage: the code, the description it answers
// with, and when it gives it (the README's table of codes is this table).
const QList<TVirtualResultCode> &VirtualResultTable()
{
    using namespace VirtualResult;
    // clang-format off
    static const QList<TVirtualResultCode> Table = {
        {NoLink, QStringLiteral("Нет связи"),
         QStringLiteral("no register answers (wrong port, rate or address; a register restarting; the one TCP "
                        "session taken by another driver object), after the time-out")},
        {PortBusy, QStringLiteral("Порт занят"),
         QStringLiteral("the serial port is held by another driver object or another program, or another program "
                        "has the register's TCP session")},
        {UnknownCommand, QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры"),
         QStringLiteral("—")},
        {FNWrongState, QStringLiteral("Неверное состояние ФН"),
         QStringLiteral("a registration on a registered storage or one with its archive closed, a re-registration "
                        "on an unregistered one, a closing of an unregistered one")},
        {FNExpired, QStringLiteral("Истек срок действия ФН"),
         QStringLiteral("a registration or re-registration after the storage's `validUntil` (the archive can "
                        "still be closed)")},
        {FNNoData, QStringLiteral("Запрошенные данные отсутствуют в ФН"),
         QStringLiteral("no such document; no registration yet")},
        {FNNoDocument, QStringLiteral("Документ не открыт"),
         QStringLiteral("a tag or a report without an open document")},
        {FNBadTag, QStringLiteral("Некорректный реквизит"),
         QStringLiteral("a tag number, type or value out of range; tag 1205 in a first registration or before ФФД "
                        "1.1, or with a bit the order does not define")},
        {FNBadINN, QStringLiteral("Некорректный ИНН"),
         QStringLiteral("an ИНН with wrong check digits or of a length other than 10 or 12 digits")},
        {FNBadRNM, QStringLiteral("Некорректный регистрационный номер ККТ"),
         QStringLiteral("a РНМ that is not 16 digits or whose check value does not fit the ИНН and the serial "
                        "number")},
        {FNINNChanged,
         QStringLiteral("ИНН отличается от ИНН регистрации ФН: для нового налогоплательщика нужен новый ФН"),
         QStringLiteral("a re-registration on the same storage with another ИНН")},
        {FNReasonNeedsNewFN, QStringLiteral("Причина \"Замена ФН\" невозможна без замены ФН"),
         QStringLiteral("a re-registration on the same storage with reason 1 (in ФФД 1.1 and 1.2: bit 0 of tag "
                        "1205)")},
        {ShiftOpen, QStringLiteral("Смена открыта, операция невозможна"),
         QStringLiteral("a registration or closing with an open shift")},
        {DocumentOpen, QStringLiteral("Открыт документ, команда не относится к нему"),
         QStringLiteral("while a document is open, any command but its tags, its report, its cancelling and the "
                        "status queries (GetECRStatus, GetDeviceMetrics, FNGetStatus)")},
        {BadTaxSystem, QStringLiteral("Неверные системы налогообложения"),
         QStringLiteral("no tax system, or a bit above 5 (refused already when written to table 18 field 5)")},
        {BadWorkMode, QStringLiteral("Неверный режим работы"),
         QStringLiteral("a work-mode bit above 5")},
        {NoUserName, QStringLiteral("Не задано наименование пользователя"),
         QStringLiteral("table 18 field 7 empty (or blanks) at the report")},
        {NoAddress, QStringLiteral("Не задан адрес расчетов"),
         QStringLiteral("table 18 field 9 empty")},
        {NoPayPlace, QStringLiteral("Не задано место расчетов"),
         QStringLiteral("ФФД 1.05 or later and table 18 field 14 empty")},
        {NoAutomatNumber, QStringLiteral("Не задан номер автомата"),
         QStringLiteral("automatic mode (work-mode bit 2) and table 24 field 1 empty, or no such table")},
        {FFDNotSupported, QStringLiteral("Версия ФФД не поддерживается ККТ"),
         QStringLiteral("a ФФД code the model lacks (Касса-5, without fields 14–16 of table 18, knows only 0 and "
                        "1)")},
        {BadParameter, QStringLiteral("Некорректный параметр в команде"),
         QStringLiteral("a parameter out of range (report type, reason, font, feed, serial number)")},
        {NotSupported, QStringLiteral("Команда не поддерживается в данной реализации ККТ"),
         QStringLiteral("a cut on a model without a cutter")},
        {SerialAlreadySet, QStringLiteral("Заводской номер уже введен"),
         QStringLiteral("a serial number entered twice (also before the restart)")},
        {WrongPassword, QStringLiteral("Неверный пароль"),
         QStringLiteral("a command with a password other than the register's administrator password")},
        {NoField, QStringLiteral("Поле таблицы не определено"),
         QStringLiteral("a field the model lacks")},
        {NoTable, QStringLiteral("Таблица не определена"),
         QStringLiteral("a table the model lacks")},
        {BadRow, QStringLiteral("Неверный номер ряда таблицы"),
         QStringLiteral("a row out of range")},
        {BadValue, QStringLiteral("Недопустимое значение поля"),
         QStringLiteral("an integer out of the field's range, a text longer than the field")},
        {ReadOnlyField, QStringLiteral("Поле доступно только для чтения"),
         QStringLiteral("a read-only field")},
        {PaperOut, QStringLiteral("Нет чековой ленты"),
         QStringLiteral("printing with the paper out")},
        {NoSerial, QStringLiteral("Не введен заводской номер ККТ"),
         QStringLiteral("a registration on a register without its serial number")},
        {RestartNeeded, QStringLiteral("Заводской номер вступит в силу после перезагрузки ККТ"),
         QStringLiteral("a registration after the serial number was entered but before the restart")},
        {FNNoChangeReasons, QStringLiteral("Не указаны причины изменения сведений о ККТ"),
         QStringLiteral("a re-registration in ФФД 1.1 or 1.2 without tag 1205, or with no bit set")},
        {FNNoNewFNReason, QStringLiteral("Не указана причина «Замена ФН» при замене ФН"),
         QStringLiteral("a re-registration in ФФД 1.1 or 1.2 with a new storage whose tag 1205 lacks bit 0")},
        {FNNoFFDReason, QStringLiteral("Не указана причина «Изменение версии ФФД»"),
         QStringLiteral("a re-registration on the same storage in another ФФД than the last one, tag 1205 without "
                        "bit 21")},
        {FNBadConditions, QStringLiteral("Некорректные признаки условий применения ККТ"),
         QStringLiteral("ФФД 1.2 and table 18 field 17 with a bit the register does not keep")},
        {NoOFDINN, QStringLiteral("Не задан ИНН ОФД"),
         QStringLiteral("outside autonomous mode (work-mode bit 1), table 18 field 12 empty or zeros at the "
                        "report")},
        {FNBadOFDINN, QStringLiteral("Некорректный ИНН ОФД"),
         QStringLiteral("outside autonomous mode, table 18 field 12 not an organisation's ИНН (10 digits with the "
                        "right check digit)")},
        {FNBadCashierINN, QStringLiteral("Некорректный ИНН кассира"),
         QStringLiteral("tag 1203 (the cashier's ИНН) not a person's ИНН (12 digits with the right check digits)")},
        {AutonomousInternet, QStringLiteral("Автономный режим несовместим с расчетами в сети Интернет"),
         QStringLiteral("work-mode bits 1 (autonomous) and 5 (Internet) together")},
        {FNFFDLowered, QStringLiteral("Версия ФФД не может быть понижена без замены ФН"),
         QStringLiteral("a re-registration on the same storage in a lower ФФД than its last registration (1.2 "
                        "stays 1.2; 1.1 and 1.05 do not go down either)")},
        {DateBeforeLastDocument, QStringLiteral("Дата и время раньше последнего документа ФН"),
         QStringLiteral("setting the register's clock before its last fiscal document; a registration or "
                        "re-registration report while the clock is earlier than it (the description then ends "
                        "with \": \" and that document's date and time, \"dd.MM.yyyy hh:mm:ss\")")},
    };
    // clang-format on
    return Table;
}

QString VirtualCodeDescription(int ACode)
{
    if (ACode == VirtualResult::Ok)
        return QStringLiteral("Ошибок нет");
    for (const TVirtualResultCode &Row : VirtualResultTable())
        if (Row.Code == ACode)
            return Row.Description;
    if (ACode < 0)
        return QStringLiteral("Нет связи (код ") + QString::number(ACode) + QLatin1Char(')');
    return QStringLiteral("Ошибка устройства (код ") + QString::number(ACode) + QLatin1Char(')');
}

QList<int> VirtualResultCodes()
{
    QList<int> Codes;
    for (const TVirtualResultCode &Row : VirtualResultTable())
        Codes.append(Row.Code);
    return Codes;
}
