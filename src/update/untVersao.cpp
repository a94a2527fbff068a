#include "untVersao.h"

#include "platform/SysUtils.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QRegularExpression>

#ifndef TAVOR_VERSAO
// Used when the build defines no TAVOR_VERSAO; such an executable then reads back as 0.0.0.0.
#define TAVOR_VERSAO "0.0.0.0"
#endif

namespace {

// The whole slot is emitted, padding included, so that a copy of the
// executable can be given another version in place.
const char Marcador[TamanhoMarcadorVersao] = "@@TAVOR-VERSAO@@" TAVOR_VERSAO "@@";

// Each read takes at most 1 MiB.
constexpr qint64 Bloco = 1 << 20;
// Each remainder after a split is cut to this many characters.
constexpr int RestoMaximo = 50;

// The version right after a prefix found at p_Inicio, or empty.
QString VersaoDoMarcador(const QByteArray& p_Bytes, qsizetype p_Inicio)
{
    // Up to five digits per part, so the range check below sees values such as 70000 rather than
    // the pattern failing; the trailing "@@" requires the marker's closing delimiter.
    static const QRegularExpression padrao("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})@@");
    // sizeof counts the terminating zero, hence the -1: the text starts right after the
    // 16-character prefix.
    const QString texto =
        QString::fromLatin1(p_Bytes.mid(p_Inicio + qsizetype(sizeof PrefixoMarcadorVersao) - 1, TamanhoMarcadorVersao));
    const auto achado = padrao.match(texto);
    if (!achado.hasMatch())
        return {};
    QStringList partes;
    for (int i = 1; i <= 4; ++i) {
        const uint numero = achado.captured(i).toUInt();
        if (numero > 0xFFFF)
            return {};
        partes << QString::number(numero);
    }
    return partes.join('.');
}

// Reads the file in blocks that overlap by a marker, so that a marker across
// two blocks is still seen.
QString ProcuraMarcador(QIODevice& p_Arquivo)
{
    const QByteArray prefixo(PrefixoMarcadorVersao);
    QByteArray janela;
    while (!p_Arquivo.atEnd()) {
        const QByteArray bloco = p_Arquivo.read(Bloco);
        if (bloco.isEmpty())
            break;
        janela += bloco;
        // Every occurrence in the window is tried, so a prefix followed by garbage does not hide a
        // later valid marker.
        for (qsizetype achado = janela.indexOf(prefixo); achado >= 0; achado = janela.indexOf(prefixo, achado + 1)) {
            // A prefix too near the window's end waits for more data, unless the device is
            // exhausted, in which case it is tried with what is there.
            if (janela.size() - achado < TamanhoMarcadorVersao && !p_Arquivo.atEnd())
                break; // the rest comes with the next block
            const QString versao = VersaoDoMarcador(janela, achado);
            if (!versao.isEmpty())
                return versao;
        }
        // Keeps the last 64 + 16 bytes, enough for a prefix cut at the block boundary to be seen
        // whole after the next read.
        janela = janela.right(TamanhoMarcadorVersao + prefixo.size());
    }
    return {};
}

struct TPartesVersao
{
    QString Maior, Menor, Revisao, Build;
};

// Split at the first three dots; each remainder keeps at most 50 characters.
// A missing dot leaves the later parts empty.
TPartesVersao Separa(const QString& p_Texto)
{
    QString resto = p_Texto;
    QString partes[3];
    for (QString& parte : partes) {
        const qsizetype ponto = resto.indexOf('.');
        if (ponto < 0) {
            parte = resto;
            resto.clear();
        } else {
            parte = resto.left(ponto);
            resto = resto.mid(ponto + 1).left(RestoMaximo);
        }
    }
    return {partes[0], partes[1], partes[2], resto};
}

QString DoisCaracteres(const QString& p_Parte)
{
    // Pads on the left with zeros or truncates to two: "5" becomes "05", "123" becomes "12", and
    // "" becomes "00".
    return p_Parte.size() >= 2 ? p_Parte.left(2) : QString(2 - p_Parte.size(), '0') + p_Parte;
}

QString Chave(const TPartesVersao& p_Partes)
{
    // The major part is not padded: "1.2.3" gives "10203" and "10.0.0" gives "100000", and these
    // are compared as text.
    return p_Partes.Maior + DoisCaracteres(p_Partes.Menor) + DoisCaracteres(p_Partes.Revisao);
}

int Build(const QString& p_Build)
{
    int valor = 0;
    // Only reached when the keys are equal, so only then can a bad build throw.
    if (!TryStrToInt(p_Build, valor))
        throw EConvertError("'" + p_Build + "' não é um valor inteiro válido");
    return valor;
}

} // namespace

const char* MarcadorVersao()
{
    return Marcador;
}

QString VersaoExecutavel(const QString& p_Caminho, const QString& p_Modo)
{
    // Any mode other than BUILD, in any case, yields only the first three parts.
    const bool comBuild = p_Modo.compare("BUILD", Qt::CaseInsensitive) == 0;
    QString versao;
    QFile arquivo(p_Caminho);
    // A file that cannot be opened is treated like one without a marker.
    if (arquivo.open(QIODevice::ReadOnly))
        versao = ProcuraMarcador(arquivo);
    if (versao.isEmpty())
        versao = "0.0.0.0";
    return comBuild ? versao : versao.section('.', 0, 2);
}

QString VersaoNoConteudo(const QByteArray& p_Conteudo)
{
    QBuffer conteudo;
    conteudo.setData(p_Conteudo);
    conteudo.open(QIODevice::ReadOnly);
    const QString versao = ProcuraMarcador(conteudo);
    return versao.isEmpty() ? "0.0.0.0" : versao;
}

bool ExisteNovaVersao(const QString& p_VersaoAtual, const QString& p_NovaVersao)
{
    const TPartesVersao atual = Separa(p_VersaoAtual);
    const TPartesVersao nova = Separa(p_NovaVersao);
    // The keys compare character by character: 1.2.3 ("10203") is older than 1.2.10 ("10210")
    // because minor and release were brought to two characters.
    const int comparacao = QString::compare(Chave(nova), Chave(atual), Qt::CaseSensitive);
    if (comparacao != 0)
        return comparacao > 0;
    // Builds are converted only when the keys tie.
    return Build(nova.Build) > Build(atual.Build);
}

bool ExisteNovaVersao(const QString& p_VersaoAtual, const QString& p_NovaVersao, QObject*& p_Form)
{
    const bool nova = ExisteNovaVersao(p_VersaoAtual, p_NovaVersao);
    // The window is closed and deleted only for a newer version, and the caller's pointer is
    // cleared so it cannot be used again.
    if (nova && p_Form) {
        QMetaObject::invokeMethod(p_Form, "close");
        delete p_Form;
        p_Form = nullptr;
    }
    return nova;
}
