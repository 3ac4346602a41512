#pragma once

#include "terminals/link/ComPorts.h"
#include "terminals/link/Link.h"
#include "terminals/link/PacketExchanger.h"
#include "terminals/link/ScsiTransport.h"
#include "terminals/link/ServerPeerLink.h"
#include "terminals/machine/MachineInfo.h"
#include "terminals/protocol/Frame.h"

#include <functional>
#include <memory>
#include <optional>

namespace terminals {

class IFaceServer;
class TrafficLog;

// The terminals' factory communication password: the default of [CommSetting] "DefaultCommPwd",
// sent when a terminal has no stored password.
QString DefaultCommPassword();

// Everything a session needs besides the terminal. Made on the user-interface thread when a job is
// posted (standard()), so the worker reads no settings of its own.
struct SessionOptions {
    LinkEnv env;
    ComPortMap comPorts;                            // [CommSetting] "COM<n>"
    std::function<QList<ComPort>()> listComPorts;   // for the scan of link 0
    std::shared_ptr<IScsiDriveSource> usbDrives;    // link 3
    std::shared_ptr<IPeerRegistry> peers;           // link 4; none: link 4 cannot connect
    IFaceServer *face = nullptr;                    // device type 1; none: face terminals fail
    TrafficLog *log = nullptr;                      // none: nothing is logged
    std::function<bool()> stopRequested;            // Stop ends the server-mode reconnect wait
    // Makes the link of a terminal; the standard one builds TCP, serial, USB drive or server links.
    std::function<std::unique_ptr<ILink>(TMachineInfo &)> makeLink;
    // Sent for the login when the terminal has no stored communication password.
    QString defaultCommPassword = DefaultCommPassword();

    // The program's options: time-outs and delays of the settings, the COM map of Att.ini, the
    // system's serial ports, the SCSI generic devices, the traffic log, and Closing as the cancel
    // flag. attIni gives [CommSetting] "COM<n>" and "DefaultCommPwd"; none: the defaults.
    static SessionOptions standard(const core::TBaseSet &settings, const platform::IniFile *attIni);
};

// The link to one terminal for one operation: ConnectMachine, any number of ExchangePacket calls,
// DisconnectMachine. It keeps the terminal record it is given up to date (Connected; the address of
// a USB serial terminal is the port found). One thread uses a session, the one that made it.
class TerminalSession : public IPacketExchanger {
public:
    TerminalSession(TMachineInfo &machine, SessionOptions options);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession &) = delete;
    TerminalSession &operator=(const TerminalSession &) = delete;

    // Opens the link and, except on the USB drive link and for face terminals, runs the handshake.
    bool ConnectMachine();
    void DisconnectMachine();
    // 0x3C; when the terminal asks for it, the login 0x04 with "admin" and the communication
    // password (the terminals' factory default when none is stored).
    bool HandshakeMachine();
    // Up to three attempts with the link's delays, time-outs and reconnects; no exchange once the
    // program is closing. True when a whole reply with a right checksum is in reply.
    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override;

    // Builds, exchanges and checks one command by the reply acceptance rule; the accepted reply.
    std::optional<Frame> Command(quint8 command, const QByteArray &data = {});

    TMachineInfo &machine() { return m_machine; }
    // The serial of the connected face terminal (empty when none).
    const QString &FaceDevSn() const { return m_faceDevSn; }

private:
    bool connectFace();
    void logRequest(const QByteArray &frame);

    TMachineInfo &m_machine;
    SessionOptions m_options;
    std::unique_ptr<ILink> m_link;
    QString m_faceDevSn;
    bool m_inConnect = false;
};

// The 24 bytes of the login: "admin" and the password, each zero-filled to 12 bytes (cut at 12).
QByteArray LoginData(const QString &password);

} // namespace terminals
