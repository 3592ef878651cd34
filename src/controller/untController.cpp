#include "controller/untController.h"

TController &Controller()
{
    static TController Instance;
    return Instance;
}

void ResetController()
{
    TController &C = Controller();
    IWizardHost *Host = C.Host();
    C = TController();
    C.SetHost(Host);
}

void TController::Next()
{
    if (FHost)
        FHost->Next();
}

void TController::Prev()
{
    if (FHost)
        FHost->Prev();
}

void TController::Home()
{
    if (FHost)
        FHost->Home();
}

void TController::EnableNext(bool AEnable)
{
    if (FHost)
        FHost->EnableNext(AEnable);
}

void TController::EnablePrev(bool AEnable)
{
    if (FHost)
        FHost->EnablePrev(AEnable);
}

void TController::EnableHome(bool AEnable)
{
    if (FHost)
        FHost->EnableHome(AEnable);
}

void TController::EnableSettings(bool AEnable)
{
    if (FHost)
        FHost->EnableSettings(AEnable);
}

void TController::FocusNext()
{
    if (FHost)
        FHost->FocusNext();
}

void TController::ClearRegParams()
{
    TRegParams &R = RegParams;
    R.INN.clear();
    R.RNM.clear();
    R.User.clear();
    R.Cashier.clear();
    R.Address.clear();
    R.TaxSystem = NotChosen;
    R.Agent = NotChosen;
    R.WorkMode = NotChosen;
    R.AutomatNumber.clear();
    R.ReasonCode = NotChosen;
    R.FFD = NotChosen;
    R.TaxOfficeURL.clear();
    R.SenderEmail.clear();
    R.PayPlace.clear();
    R.OFDName.clear();
    R.OFDUrl.clear();
    R.OFDINN.clear();
    R.OFDServer.clear();
    R.OFDPort = 0;
    R.CashierINN.clear();
    // ФФД 1.2 choices; the printer flag is one of them now, so it must not outlive its walk.
    R.PrinterInAutomat = false;
    R.UsageConditions = NotChosenBits;
    R.ChangeReasons = NotChosenBits;
}
