// Fuzz target: the parameter file reader on arbitrary bytes.
//
// The first byte chooses how the rest is used: as a whole file, or as lines put in front of
// a complete valid file (the first matching line counts), so that the value parsing is
// reached and not only the "attribute missing" error. With bit 1 set the rest is repeated into a
// long value of the user name or of the port (up to some 20 000 characters): the register's
// field length refuses the one, and the message about the other quotes it shortened.
#include "base/Exceptions.h"
#include "files/ParamFileReader.h"
#include "registration/RegCodes.h"

#include <cstddef>
#include <cstdint>

namespace {

const QStringList &ValidLines()
{
    static const QStringList Lines = DecodeParamFile(QByteArray("\xEF\xBB\xBF"
                                                                "наименование пользователя: ООО Ромашка\n"
                                                                "Адрес: Москва\n"
                                                                "ИНН пользователя: 7707083893\n"
                                                                "рег. номер ККТ: 0000000001010091\n"
                                                                "Кассир (ИНН): \n"
                                                                "Кассир (Должность): кассир\n"
                                                                "Кассир (ФИО): Иванова\n"
                                                                "системы налогообложения: 0\n"
                                                                "Признак банковского агента: 0\n"
                                                                "Признак банковского субагента: 0\n"
                                                                "признак платежного агента: 0\n"
                                                                "автономный режим: 0\n"
                                                                "признак АС БСО: 0\n"
                                                                "признак шифрования: 0\n"
                                                                "автоматический режим: 0\n"
                                                                "признак услуги: 0\n"
                                                                "признак расчетов в интернете: 0\n"
                                                                "Номер автомата: \n"
                                                                "место расчетов: зал\n"
                                                                "наименование ОФД: ОФД\n"
                                                                "ИНН ОФД: 7736207543\n"
                                                                "Сервер ОФД: ofd.example.ru\n"
                                                                "Порт: 7777\n"
                                                                "Версия ФФД: 2\n"
                                                                "Электронный адрес отправителя: a@example.ru\n"
                                                                "Адрес сайта ФНС: www.nalog.gov.ru\n"));
    return Lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    const QByteArray Bytes(reinterpret_cast<const char *>(AData) + 1, qsizetype(ASize - 1));
    TRegParams Params;
    if (AData[0] & 2) {
        const QString Piece = QString::fromLatin1(Bytes).remove(u'\r').remove(u'\n').remove(u'\0');
        const QString Value = Piece.repeated(qMin<qsizetype>(20000 / qMax<qsizetype>(1, Piece.size()), 4096) + 1);
        QStringList Lines = ValidLines();
        Lines.prepend((AData[0] & 4 ? QStringLiteral("Порт: ") : QStringLiteral("наименование пользователя: "))
                      + Value);
        try {
            ReadRegParams(Params, Lines);
        } catch (const Exception &E) {
            if (E.Message().size() > 1000)
                __builtin_trap(); // a long value is quoted shortened
            return 0;
        }
        bool Refused = false;
        try {
            CheckFieldLength(QStringLiteral("наименование пользователя"), Params.User, DeviceField::User);
        } catch (const Exception &) {
            Refused = true;
        }
        if (Refused != (Params.User.toUcs4().size() > DeviceField::User.Size))
            __builtin_trap();
        return 0;
    }
    try {
        QStringList Lines = DecodeParamFile(Bytes);
        if (AData[0] & 1)
            Lines += ValidLines();
        ReadRegParams(Params, Lines);
        if (Params.TaxSystem == 0 || (Params.TaxSystem & (Params.TaxSystem - 1)) != 0 || Params.TaxSystem > 32)
            __builtin_trap(); // exactly one tax system bit after a successful read
    } catch (const Exception &) {
    }
    return 0;
}
