// The controller on its own, without a main window.
#include "support/SampleRegParams.h"

#include "controller/untController.h"

#include <gtest/gtest.h>

TEST(Controller, ClearRegParamsResetsOneRunAndKeepsTheLastResult)
{
    ResetController();
    TRegParams &R = Controller().RegParams;
    R = SampleRegParams();
    R.NewFN = true;
    R.PrinterInAutomat = true;
    R.UsageConditions = 1u << 8;
    R.ChangeReasons = 1u << 21;
    const TRegParams Before = R;
    Controller().KKTName = QStringLiteral("Касса");

    Controller().ClearRegParams();
    for (const QString *Text :
         {&R.INN, &R.RNM, &R.User, &R.Cashier, &R.Address, &R.AutomatNumber, &R.TaxOfficeURL, &R.SenderEmail,
          &R.PayPlace, &R.OFDName, &R.OFDUrl, &R.OFDINN, &R.OFDServer, &R.CashierINN})
        EXPECT_TRUE(Text->isEmpty()) << Text->toStdString();
    for (int Code : {int(R.TaxSystem), int(R.Agent), int(R.WorkMode), R.ReasonCode, R.FFD})
        EXPECT_EQ(Code, 255);
    EXPECT_EQ(R.OFDPort, 0);
    EXPECT_FALSE(R.PrinterInAutomat);
    EXPECT_EQ(R.UsageConditions, NotChosenBits);
    EXPECT_EQ(R.ChangeReasons, NotChosenBits);
    // What the last run learned stays.
    EXPECT_TRUE(R.FirstTime && R.OFDEnabled && R.NewFN);
    EXPECT_EQ(R.DocType, Before.DocType);
    EXPECT_EQ(R.FNSerial, Before.FNSerial);
    EXPECT_EQ(R.KKTSerial, Before.KKTSerial);
    EXPECT_EQ(R.DateTime, Before.DateTime);
    EXPECT_EQ(R.DocNumber, Before.DocNumber);
    EXPECT_EQ(R.FiscalSign, Before.FiscalSign);
    EXPECT_EQ(R.VersionKKT, Before.VersionKKT);
    EXPECT_EQ(Controller().KKTName, "Касса");
}

TEST(Controller, NavigationWithoutAMainWindowDoesNothing)
{
    ResetController();
    ASSERT_EQ(Controller().Host(), nullptr);
    Controller().Next();
    Controller().Prev();
    Controller().Home();
    Controller().EnableNext(false);
    Controller().FocusNext();
    EXPECT_EQ(Controller().CurrentPage, nullptr);
    EXPECT_EQ(Controller().NextPageClass, nullptr);
}
