// The present serial ports: names parsed into numbers, the USB filter, the source's order.
#include "device/USBUtils.h"

#include <gtest/gtest.h>

namespace {

class TListSource : public ISerialPortSource
{
public:
    explicit TListSource(QStringList ANames) : FNames(std::move(ANames)) {}
    QStringList FriendlyNames() const override { return FNames; }

private:
    QStringList FNames;
};

class SerialPortsTest : public testing::Test
{
protected:
    void TearDown() override { SetSerialPortSource(nullptr); }

    static QStringList Names(const TSerialPorts &APorts)
    {
        QStringList Result;
        for (const TSerialPortRec &Port : APorts)
            Result.append(Port.Name);
        return Result;
    }
};

} // namespace

TEST_F(SerialPortsTest, NumberFromName)
{
    struct
    {
        const char16_t *Name;
        int Number;
        bool USB;
    } const Cases[] = {
        {u"USB Serial Port (COM5)", 5, true},
        {u"Communications Port (COM1)", 1, false},
        {u"Виртуальный порт ККТ (COM12)", 12, false},
        {u"Printer Port (LPT1)", -1, false},
        {u"Strange (COM3) (LPT2)", -1, false},
        {u"Modem without a number", -1, false},
        {u"Broken (COM7", -1, false},
        {u"Broken (COMx1)", -1, false},
        {u"Empty (COM)", -1, false},
        {u"Two (COM4) (COM9)", 4, false},
        {u"usb lower case (COM2)", 2, false},
        {u"(COM0)", 0, false},
    };
    for (const auto &Case : Cases) {
        const QString Name = QString::fromUtf16(Case.Name);
        EXPECT_EQ(ComNumberFromName(Name), Case.Number) << Name.toStdString();
        EXPECT_EQ(IsUSBPort(Name), Case.USB) << Name.toStdString();
    }
}

TEST_F(SerialPortsTest, LoadPortsKeepsTheSourceOrderAndFilters)
{
    SetSerialPortSource(std::make_shared<TListSource>(QStringList{
        QStringLiteral("Communications Port (COM4)  \t"),
        QStringLiteral("USB Serial Port (COM5)"),
        QStringLiteral("Printer Port (LPT1)"),
        QStringLiteral("Виртуальный порт ККТ (COM3)"),
        QStringLiteral("Без номера"),
        // No port has the number 0.
        QStringLiteral("Нулевой порт (COM0)"),
        QStringLiteral("USB-SERIAL CH340 (COM11)"),
    }));
    TSerialPorts Ports;
    Ports.LoadPorts(true, true);
    ASSERT_EQ(Names(Ports), (QStringList{QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM3"),
                                         QStringLiteral("COM11")}));
    EXPECT_EQ(Ports[0].FriendlyName, QStringLiteral("Communications Port (COM4)"));
    EXPECT_EQ(Ports[0].ComNumber, 4);
    EXPECT_TRUE(Ports[0].HWStr.isEmpty());
    EXPECT_EQ(Ports[2].FriendlyName, QStringLiteral("Виртуальный порт ККТ (COM3)"));

    struct
    {
        bool USB, Other;
        QStringList Expected;
    } const Filters[] = {
        {true, false, {QStringLiteral("COM5"), QStringLiteral("COM11")}},
        {false, true, {QStringLiteral("COM4"), QStringLiteral("COM3")}},
        {false,
         false,
         {QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM3"), QStringLiteral("COM11")}},
    };
    for (const auto &Filter : Filters) {
        Ports.LoadPorts(Filter.USB, Filter.Other);
        EXPECT_EQ(Names(Ports), Filter.Expected) << Filter.USB << Filter.Other;
    }
}

TEST_F(SerialPortsTest, NoSourceOrNoPortsGiveAnEmptyList)
{
    TSerialPorts Ports;
    Ports.append(TSerialPortRec{QStringLiteral("COM9"), QStringLiteral("Старый (COM9)"), {}, 9});
    Ports.LoadPorts(true, true);
    EXPECT_TRUE(Ports.isEmpty()) << "the list is cleared first";
    SetSerialPortSource(std::make_shared<TListSource>(QStringList{}));
    Ports.LoadPorts(true, true);
    EXPECT_TRUE(Ports.isEmpty());
}
