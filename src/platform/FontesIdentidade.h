// The facts about this workstation that its identity is made of, as the
// operating system tells them.
#pragma once

#include <QString>

struct TFontesIdentidade
{
    QString NomeComputador;   // host name
    QString SshConnection;    // SSH_CONNECTION
    QString SshClient;        // SSH_CLIENT: "address port port"
    QString Display;          // DISPLAY
    QString EnderecoIPv4;     // the first non-loopback IPv4 address
    QString EnderecoHardware; // that interface's hardware address, as "aa:bb:..."
    QString OsRelease;        // the text of /etc/os-release
};

TFontesIdentidade LeFontesIdentidade();
