/*
 * Builds the SMTP test fixture: on the first call, certificates are made by running openssl in one
 * temporary folder, and each TServidor then starts a child process with arguments chosen by its
 * mode, passes it the password through the environment, and reads its port from the first line of
 * its output. What the server received is read back from files it writes to the instance's own
 * folder: JSON summaries numbered from 1, raw msgN.eml files and an authentication log. The
 * destructor stops the process, politely first.
 */
#include "ServidorSMTP.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>

#include <stdexcept>

namespace ServidorSMTP {

namespace {

// Throws std::runtime_error, with openssl's stderr, if it does not finish within 60 s, crashes or
// exits non-zero.
void Openssl(const QString& p_Pasta, const QStringList& p_Argumentos)
{
    QProcess openssl;
    openssl.setWorkingDirectory(p_Pasta);
    openssl.start("openssl", p_Argumentos);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl " + p_Argumentos.join(' ').toStdString() + ": "
                                 + openssl.readAllStandardError().toStdString());
}

// A new P-256 key with no passphrase (-nodes), so the server can load it unprompted.
const QStringList ChaveEC = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// A self-signed authority, valid for two days, written as p_Nome.key and p_Nome.pem.
void Autoridade(const QString& p_Pasta, const QString& p_Nome)
{
    Openssl(p_Pasta, QStringList{"req", "-x509"} + ChaveEC
                         + QStringList{"-keyout", p_Nome + ".key", "-out", p_Nome + ".pem", "-days", "2", "-subj",
                                       "/CN=Autoridade " + p_Nome});
}

void Certificado(const QString& p_Pasta, const QString& p_Nome, const QString& p_Nomes)
{
    Openssl(p_Pasta, QStringList{"req"} + ChaveEC
                         + QStringList{"-keyout", p_Nome + ".key", "-out", p_Nome + ".csr", "-subj", "/CN=" + p_Nome});
    QFile extensao(p_Pasta + '/' + p_Nome + ".ext");
    extensao.open(QIODevice::WriteOnly);
    extensao.write(("subjectAltName=" + p_Nomes + "\n").toUtf8());
    extensao.close();
    Openssl(p_Pasta, {"x509", "-req", "-in", p_Nome + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                      "-out", p_Nome + ".pem", "-days", "2", "-extfile", p_Nome + ".ext"});
}

} // namespace

const TCertificados& Certificados()
{
    // Static so the files outlive every test; if the initializer throws, the next call tries
    // again.
    static QTemporaryDir pasta;
    static const TCertificados certificados = [] {
        const QString p = pasta.path();
        Autoridade(p, "ca");
        Autoridade(p, "estranha");
        Certificado(p, "servidor", "IP:127.0.0.1,DNS:localhost");
        Certificado(p, "outro", "DNS:outro.exemplo.teste");
        return TCertificados{p + "/ca.pem",       p + "/estranha.pem", p + "/servidor.pem",
                             p + "/servidor.key", p + "/outro.pem",    p + "/outro.key"};
    }();
    return certificados;
}

TServidor::TServidor(TModo p_Modo, const QString& p_Usuario)
{
    QStringList argumentos = {TAVOR_SERVIDOR_SMTP, "--pasta", FPasta.path(), "--usuario", p_Usuario};
    const TCertificados& c = Certificados();
    // SemTLS adds no --tls, so the server offers no encryption.
    if (p_Modo == TModo::StartTLS || p_Modo == TModo::Implicito)
        argumentos << "--tls" << c.Certificado << c.Chave;
    else if (p_Modo == TModo::StartTLSOutroNome)
        argumentos << "--tls" << c.CertificadoOutroNome << c.ChaveOutroNome;
    if (p_Modo == TModo::Implicito)
        argumentos << "--implicito";
    // The password reaches the server through its environment, never its command line.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("SMTP_TESTE_SENHA", Senha);
    FProcesso.setProcessEnvironment(ambiente);
    FProcesso.start(TAVOR_PYTHON3, argumentos);
    // FPorta stays 0 here, so Ativo() is false and Erro() says why.
    if (!FProcesso.waitForStarted(10000)) {
        FErro = "não iniciou: " + FProcesso.errorString();
        return;
    }
    QByteArray saida;
    // Reads stdout until a newline arrives or 15 s pass with no output; "PORTA 40123" on that line
    // gives FPorta 40123.
    while (!saida.contains('\n') && FProcesso.waitForReadyRead(15000))
        saida += FProcesso.readAllStandardOutput();
    const QRegularExpressionMatch porta = QRegularExpression("PORTA (\\d+)").match(QString::fromUtf8(saida));
    if (porta.hasMatch())
        FPorta = porta.captured(1).toInt();
    else
        FErro = QString::fromUtf8(saida + FProcesso.readAllStandardError());
}

TServidor::~TServidor()
{
    // Never started or already ended: there is nothing to stop.
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    FProcesso.terminate(); // SIGTERM to its process id
    // Waits 10 s for the exit after terminate, then kills the process and waits up to 5 s more.
    if (!FProcesso.waitForFinished(10000)) {
        FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }
}

QList<QJsonObject> TServidor::Mensagens() const
{
    QList<QJsonObject> mensagens;
    // Counts from msg1.json and stops at the first file that can't be opened; a file that isn't
    // valid JSON gives an empty object.
    for (int n = 1;; ++n) {
        QFile arquivo(FPasta.filePath(QString("msg%1.json").arg(n)));
        if (!arquivo.open(QIODevice::ReadOnly))
            break;
        mensagens << QJsonDocument::fromJson(arquivo.readAll()).object();
    }
    return mensagens;
}

QByteArray TServidor::Bruto(int p_Mensagem) const
{
    return LeArquivo(FPasta.filePath(QString("msg%1.eml").arg(p_Mensagem)));
}

QStringList TServidor::Autenticacoes() const
{
    // A missing log gives an empty list, and blank lines are dropped.
    return QString::fromUtf8(LeArquivo(FPasta.filePath("autenticacoes.txt"))).split('\n', Qt::SkipEmptyParts);
}

int PortaLivre()
{
    QTcpServer servidor;
    // Port 0 lets the system pick a free port; the listener closes on return, leaving that port
    // unused.
    servidor.listen(QHostAddress::LocalHost, 0);
    return servidor.serverPort();
}

QByteArray LeArquivo(const QString& p_Caminho)
{
    QFile arquivo(p_Caminho);
    // A missing or unreadable file yields an empty array, not an error.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace ServidorSMTP
