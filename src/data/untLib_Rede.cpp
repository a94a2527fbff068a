/*
 * Derives the workstation's identity from a set of identity sources that is read once on first use
 * and then kept, unless DefineFontesRede replaces it. A client session counts as remote when
 * SshConnection is set or DISPLAY names another host. The remote client's address then serves as
 * both the station's name and its IP. The adapter address and the system edition are normalised
 * text taken from the same sources.
 */
#include "untLib_Rede.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <optional>

namespace {

std::optional<TFontesIdentidade>& Fontes()
{
    static std::optional<TFontesIdentidade> fontes;
    return fontes;
}

// The host part of DISPLAY ("host:0.0"); empty for a local display.
QString HostDoDisplay()
{
    const QString display = FontesRede().Display;
    // For example, "host:0.0" gives "host", while ":0", "unix:0", "localhost:0" and a socket path
    // all give an empty host.
    const int doisPontos = display.lastIndexOf(':');
    const QString host = doisPontos >= 0 ? display.left(doisPontos) : QString();
    if (host.isEmpty() || host == "localhost" || host == "unix" || host.startsWith('/'))
        return {};
    return host;
}

} // namespace

const TFontesIdentidade& FontesRede()
{
    if (!Fontes())
        Fontes() = LeFontesIdentidade();
    return *Fontes();
}

void DefineFontesRede(const TFontesIdentidade& p_Fontes)
{
    Fontes() = p_Fontes;
}

bool ConexaoRemota(const QString& p_TipoAplicacao)
{
    if (p_TipoAplicacao != "CLIENTE")
        return false;
    return !FontesRede().SshConnection.trimmed().isEmpty() || !HostDoDisplay().isEmpty();
}

QString RetornaIPSessaoRemota()
{
    const QString cliente = FontesRede().SshClient.trimmed().section(' ', 0, 0);
    if (!cliente.isEmpty())
        return cliente;
    const QString conexao = FontesRede().SshConnection.trimmed().section(' ', 0, 0);
    if (!conexao.isEmpty())
        return conexao;
    return HostDoDisplay();
}

QString RetornaNomeEstacao(const QString& p_TipoAplicacao)
{
    if (ConexaoRemota(p_TipoAplicacao)) {
        const QString cliente = RetornaIPSessaoRemota();
        if (!cliente.isEmpty())
            return cliente;
    }
    return FontesRede().NomeComputador.toUpper();
}

QString RetornaIPEstacao(const QString& p_TipoAplicacao)
{
    if (ConexaoRemota(p_TipoAplicacao))
        return RetornaIPSessaoRemota();
    return FontesRede().EnderecoIPv4;
}

QString RetornaMacAddress()
{
    QString endereco = FontesRede().EnderecoHardware.toUpper();
    endereco.replace(':', '-');
    // For example, "00:1a:2b:3c:4d:5e" becomes "00-1A-2B-3C-4D-5E"; the all-zero address gives an
    // empty text.
    return endereco == "00-00-00-00-00-00" ? QString() : endereco;
}

QString RetornaVersaoWindows()
{
    QString id, versao;
    // Lines are read as KEY=value with quotes removed, and only the major version is kept. For
    // example, ID=ubuntu with VERSION_ID="22.04" gives "UBUNTU 22". Without an ID line, the result
    // is empty.
    for (const QString& linha : FontesRede().OsRelease.split('\n')) {
        const QString valor = linha.section('=', 1).trimmed().remove('"');
        if (linha.startsWith("ID="))
            id = valor;
        else if (linha.startsWith("VERSION_ID="))
            versao = valor.section('.', 0, 0);
    }
    if (id.isEmpty())
        return {};
    return (id + (versao.isEmpty() ? QString() : " " + versao)).toUpper();
}
