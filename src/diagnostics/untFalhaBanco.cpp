/*
 * Turns any exception into what the screen, the support details and the log receive. Only an
 * EDatabaseError with a nonzero code counts as an engine error. DescreveFalha picks the screen
 * sentence from that error's reason, and both it and TextoFalhaParaLog append the code line built
 * by CodigoFirebird.
 */
#include "untFalhaBanco.h"

namespace {

QString Texto(const std::exception& p_E)
{
    // The program's own exceptions carry their text in Message(); any other std::exception only
    // has what(), read in the local 8-bit encoding.
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromLocal8Bit(p_E.what());
}

// Only errors of the engine carry a code; the program's own errors are Portuguese already.
const EDatabaseError* ErroDoMotor(const std::exception& p_E)
{
    const auto* erro = dynamic_cast<const EDatabaseError*>(&p_E);
    // An EDatabaseError with code 0 is treated like any other failure: its plain text, with no
    // details.
    return erro && erro->Codigo() != 0 ? erro : nullptr;
}

QString CodigoFirebird(long p_Codigo)
{
    return "Código do erro no Firebird: " + QString::number(p_Codigo);
}

} // namespace

QString TextoMotivoFalha(TMotivoFalhaBanco p_Motivo)
{
    switch (p_Motivo) {
    case TMotivoFalhaBanco::SenhaRecusada:
        return "O servidor recusou o usuário ou a senha do banco de dados.";
    case TMotivoFalhaBanco::BancoNaoEncontrado:
        return "O banco de dados não foi encontrado no caminho configurado (ou não pôde ser aberto).";
    case TMotivoFalhaBanco::ServidorInacessivel:
        return "Não foi possível alcançar o servidor do banco de dados.";
    case TMotivoFalhaBanco::ConexaoPerdida:
        return "A conexão com o servidor do banco de dados foi interrompida.";
    case TMotivoFalhaBanco::BancoDesligado:
        return "O banco de dados está desligado para manutenção.";
    case TMotivoFalhaBanco::ConflitoDeBloqueio:
        return "Conflito de bloqueio: outra estação está alterando os mesmos dados.";
    case TMotivoFalhaBanco::Outro:
        break;
    }
    // Outro gives an empty string, and so does any value outside the cases; DescreveFalha reads
    // that as "no sentence".
    return {};
}

TFalhaDescrita DescreveFalha(const std::exception& p_E)
{
    const EDatabaseError* erro = ErroDoMotor(p_E);
    if (!erro)
        return {Texto(p_E), QString()};
    const QString motivo = TextoMotivoFalha(erro->Motivo());
    // A rarer failure (a statement the database does not know) keeps the
    // database's words, which say what is wrong better than any sentence here.
    if (motivo.isEmpty())
        return {erro->Message(), CodigoFirebird(erro->Codigo())};
    // The details are the server text, then CR LF, then the code line. This is the same text
    // TextoFalhaParaLog writes.
    return {motivo, erro->Message() + "\r\n" + CodigoFirebird(erro->Codigo())};
}

QString TextoFalhaParaLog(const std::exception& p_E)
{
    const EDatabaseError* erro = ErroDoMotor(p_E);
    return erro ? erro->Message() + "\r\n" + CodigoFirebird(erro->Codigo()) : Texto(p_E);
}
