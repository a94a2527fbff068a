/*
 * Wraps libsodium's Ed25519 calls for making and checking detached signatures, and keeps keys in
 * files of one hexadecimal line each. Each public function first calls Inicia, which runs
 * sodium_init once. Each signing or checking function then compares buffer sizes with the fixed
 * key and signature lengths before passing raw pointers to libsodium. GravaParChaves writes both
 * key files through GravaNovo, which never replaces an existing file, and LeChave reads one back
 * strictly.
 */
#include "untAssinatura.h"

#include <QFile>

#include <sodium.h>

namespace {

bool Inicia()
{
    // A function-local static runs sodium_init once, even with concurrent first calls, and caches
    // the outcome; a failed start stays failed for the whole process.
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

bool GravaNovo(const QString& p_Arquivo, const QByteArray& p_Chave, QFileDevice::Permissions p_Permissoes,
               QString& p_Erro)
{
    QFile arquivo(p_Arquivo);
    // NewOnly makes the open fail when the name already exists, so a key is never written over
    // another file.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly, p_Permissoes)) {
        p_Erro = "não foi possível criar " + p_Arquivo + ": " + arquivo.errorString();
        return false;
    }
    const QByteArray texto = p_Chave.toHex() + '\n';
    if (arquivo.write(texto) != texto.size() || !arquivo.flush()) {
        p_Erro = "não foi possível gravar " + p_Arquivo + ": " + arquivo.errorString();
        // The partial file is deleted so that a later attempt with NewOnly is not blocked by it.
        arquivo.remove();
        return false;
    }
    return true;
}

} // namespace

TParChaves GeraParChaves()
{
    TParChaves par{QByteArray(TamanhoChavePublica, '\0'), QByteArray(TamanhoChaveSecreta, '\0')};
    // Without libsodium the caller gets an empty pair, whose sizes GravaParChaves then refuses.
    if (!Inicia())
        return {};
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(par.Publica.data()),
                        reinterpret_cast<unsigned char*>(par.Secreta.data()));
    return par;
}

QByteArray Assina(const QByteArray& p_Dados, const QByteArray& p_ChaveSecreta)
{
    if (!Inicia() || p_ChaveSecreta.size() != TamanhoChaveSecreta)
        return {};
    QByteArray assinatura(TamanhoAssinatura, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(assinatura.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(p_Dados.constData()),
                         static_cast<unsigned long long>(p_Dados.size()),
                         reinterpret_cast<const unsigned char*>(p_ChaveSecreta.constData()));
    return assinatura;
}

bool AssinaturaConfere(const QByteArray& p_Dados, const QByteArray& p_Assinatura, const QByteArray& p_ChavePublica)
{
    // libsodium reads a fixed number of bytes from each pointer, so these size checks keep it
    // inside the arrays; a 65-byte signature is refused here.
    if (!Inicia() || p_Assinatura.size() != TamanhoAssinatura || p_ChavePublica.size() != TamanhoChavePublica)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(p_Assinatura.constData()),
                                       reinterpret_cast<const unsigned char*>(p_Dados.constData()),
                                       static_cast<unsigned long long>(p_Dados.size()),
                                       reinterpret_cast<const unsigned char*>(p_ChavePublica.constData()))
           == 0;
}

bool GravaParChaves(const QString& p_Arquivo, const TParChaves& p_Par, QString& p_Erro)
{
    if (p_Par.Publica.size() != TamanhoChavePublica || p_Par.Secreta.size() != TamanhoChaveSecreta) {
        p_Erro = "par de chaves inválido";
        return false;
    }
    const QString publica = p_Arquivo + ".pub";
    // The public file is checked before the secret one is written, so an existing .pub does not
    // leave a new secret key behind without its public half.
    if (QFile::exists(publica)) {
        p_Erro = publica + " já existe";
        return false;
    }
    if (!GravaNovo(p_Arquivo, p_Par.Secreta, QFile::ReadOwner | QFile::WriteOwner, p_Erro))
        return false;
    if (!GravaNovo(publica, p_Par.Publica,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, p_Erro)) {
        // Removes the secret key when its public half cannot be written, so a pair is on disk
        // whole or not at all.
        QFile::remove(p_Arquivo);
        return false;
    }
    return true;
}

QByteArray LeChave(const QString& p_Arquivo, int p_Tamanho, QString& p_Erro)
{
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        p_Erro = "não foi possível ler " + p_Arquivo + ": " + arquivo.errorString();
        return {};
    }
    // Reading up to twice the hex length allows surrounding whitespace without loading a large
    // file: for a 32-byte key, 128 bytes are read and 64 hex characters are expected after
    // trimming.
    const QByteArray texto = arquivo.read(4 * p_Tamanho).trimmed();
    const QByteArray chave = QByteArray::fromHex(texto);
    // fromHex skips characters that are not hex digits, so the round trip through toHex refuses a
    // line with stray characters that would still decode to the right length.
    if (texto.size() != 2 * p_Tamanho || chave.size() != p_Tamanho || chave.toHex() != texto.toLower()) {
        p_Erro = p_Arquivo + QString(" não contém uma chave de %1 bytes em hexadecimal").arg(p_Tamanho);
        return {};
    }
    return chave;
}
