#include "tasks/CheckLanWorkTask.h"

#include "base/ComponentModel.h"
#include "base/Exceptions.h"
#include "controller/untController.h"
#include "device/untDriver.h"

#include <cstdlib>
#include <memory>

TCheckLANWorkTask::~TCheckLANWorkTask()
{
    // The worker must end before this object stops being a TCheckLANWorkTask.
    FreeThread();
}

void TCheckLANWorkTask::Execute()
{
    // The previous worker may still read the settings until it has ended.
    FreeThread();
    FShared.reset();
    if (Driver) {
        Driver->Disconnect();
        FShared = ConnectionSettingsOf(*Driver);
    }
    TWorkThread::Execute();
}

void TCheckLANWorkTask::DoExecute()
{
    try {
        InitializeComponentModel();
        Check();
        State().Stop(State().SuccessText(), true);
    } catch (const std::exception &E) {
        State().Stop(ExceptionMessage(E), false);
    } catch (...) {
        State().Stop(QStringLiteral("Неизвестная ошибка"), false);
    }
}

void TCheckLANWorkTask::Cancel()
{
    State().UserCancel();
    TWorkThread::Cancel();
}

void TCheckLANWorkTask::Check()
{
    State().Start(2);
    QString Address;
    int Port = 0;
    int Password = 0;
    {
        if (FShared)
            Password = FShared->SysAdminPassword;
        if (Controller().IsRNDIS) {
            Address = Controller().IP;
            Port = Controller().TCPPort;
        } else {
            if (!FShared)
                throw Exception(QStringLiteral("Нет связи с ККТ: драйвер не создан"));
            std::unique_ptr<TOrmel> Reader = CreateOrmel();
            ApplyConnectionSettings(*Reader, *FShared);
            TDisconnectGuard ReaderGuard(Reader.get());
            TDriverInUse InUse(*Reader);
            if (ReadField(DeviceField::WiredStatic) == 0) {
                State().SetText(QStringLiteral("Ожидание получения IP адреса..."));
                const uint32_t Start = GetTickCount();
                int DhcpState = 0;
                for (;;) {
                    DhcpState = ReadField(DeviceField::WiredDHCPState);
                    State().CheckStopFlag();
                    const int32_t Passed = static_cast<int32_t>(GetTickCount() - Start);
                    if (std::abs(int64_t(Passed)) > LanDhcpWaitLimit || DhcpState == LanDhcpObtained)
                        break;
                    SleepTicks(LanDhcpPollPause);
                }
                if (DhcpState != LanDhcpObtained)
                    throw Exception(QStringLiteral("Не удается получить IP по DHCP ") + QString::number(DhcpState));
            }
            State().StepProgress(1);
            const int A = ReadField(NextField(DeviceField::WiredAddress, 0));
            const int B = ReadField(NextField(DeviceField::WiredAddress, 1));
            const int C = ReadField(NextField(DeviceField::WiredAddress, 2));
            const int D = ReadField(NextField(DeviceField::WiredAddress, 3));
            Address = QStringLiteral("%1.%2.%3.%4")
                          .arg(QString::number(A), QString::number(B), QString::number(C), QString::number(D));
            Port = ReadField(DeviceField::LinkTCPPort);
        }
        State().SetText(QStringLiteral("Подключение по сети... ") + Address + QStringLiteral(": ")
                        + QString::number(Port));
    }

    std::unique_ptr<TOrmel> Test = CreateOrmel();
    TDisconnectGuard TestGuard(Test.get());
    SetLANTestConnection(*Test, Address, Port);
    // A new driver object starts with the driver's default password, not the administrator's.
    SetAdminPassword(*Test, Password);
    if (Test->GetECRStatus() != 0)
        throw Exception(QStringLiteral("Ошибка подключения к : %1:%2, %3 \r\nПроверьте настройки сети")
                            .arg(Address, QString::number(Port), Test->ResultCodeDescription()));
    State().StepProgress(1);
    State().SetSuccessText(
        QStringLiteral("Связь успешно установлена: %1:%2\r\nНажмите \"Далее\"").arg(Address, QString::number(Port)));
    State().Success();
}
