// A real SMTP server for the e-mail tests: Python's aiosmtpd started as a
// child process on a free port of 127.0.0.1 and stopped by its process id,
// with certificates the tests make and trust, and AUTH LOGIN with a test
// password. Every message it accepts is written to a folder and read back
// from there.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ServidorSMTP {

inline const QString Usuario = "conta@exemplo.teste";
inline const QString Senha = "s3nh4-d0-t3st3";

// Certificates made once per test program: an authority the tests trust, one
// they do not, a certificate for 127.0.0.1 and one for another host name
// (both signed by the trusted authority).
struct TCertificados
{
    QString CA;
    QString CANaoConfiavel;
    QString Certificado;
    QString Chave;
    QString CertificadoOutroNome;
    QString ChaveOutroNome;
};
const TCertificados& Certificados();

enum class TModo {
    StartTLS,          // STARTTLS offered and required before MAIL
    Implicito,         // TLS from the first byte
    SemTLS,            // no encryption offered; AUTH accepted in the clear
    StartTLSOutroNome  // STARTTLS with a certificate for another host name
};

class TServidor
{
public:
    explicit TServidor(TModo p_Modo, const QString& p_Usuario = Usuario);
    ~TServidor();

    bool Ativo() const { return FPorta > 0; }
    QString Erro() const { return FErro; }
    int Porta() const { return FPorta; }
    // The summaries of the messages received, oldest first.
    QList<QJsonObject> Mensagens() const;
    // The raw bytes of a received message (msgN.eml) or of one of its parts.
    QByteArray Bruto(int p_Mensagem) const;
    // One line per AUTH attempt: mechanism, user, accepted or not, TLS or not.
    QStringList Autenticacoes() const;

private:
    QTemporaryDir FPasta;
    QProcess FProcesso;
    int FPorta = 0;
    QString FErro;
};

// A port of 127.0.0.1 on which nothing listens.
int PortaLivre();

// The bytes of a file.
QByteArray LeArquivo(const QString& p_Caminho);

} // namespace ServidorSMTP
