/*
 * Gathers the identity facts in one pass: the host name, three environment variables, the first
 * IPv4 address on an interface that is up and not loopback, and the whole os-release text.
 * Anything unavailable stays empty.
 */
#include "FontesIdentidade.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

TFontesIdentidade LeFontesIdentidade()
{
    TFontesIdentidade fontes;
    fontes.NomeComputador = QHostInfo::localHostName();
    fontes.SshConnection = qEnvironmentVariable("SSH_CONNECTION");
    fontes.SshClient = qEnvironmentVariable("SSH_CLIENT");
    fontes.Display = qEnvironmentVariable("DISPLAY");
    // Interfaces are taken in the order Qt lists them, and the first qualifying address wins. The
    // hardware address is read from that same interface, so the two always belong together.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)
            || !interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entrada : interface.addressEntries()) {
            if (entrada.ip().protocol() == QAbstractSocket::IPv4Protocol && !entrada.ip().isLoopback()) {
                fontes.EnderecoIPv4 = entrada.ip().toString();
                fontes.EnderecoHardware = interface.hardwareAddress();
                break;
            }
        }
        if (!fontes.EnderecoIPv4.isEmpty())
            break;
    }
    QFile osRelease("/etc/os-release");
    // A missing or unreadable file leaves OsRelease empty instead of failing.
    if (osRelease.open(QIODevice::ReadOnly))
        fontes.OsRelease = QString::fromUtf8(osRelease.readAll());
    return fontes;
}
