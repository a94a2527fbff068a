#include "untEDBException.h"

#include "untMensagensMapeamento.h"
#include "data/untSQLConnection.h"

#include <ibase.h>
#include <iberror.h>

namespace {

bool Contem(const std::exception& Ae, const char* p_Frase)
{
    return EDBException::Mensagem(Ae).toUpper().contains(QLatin1String(p_Frase));
}

long CodigoFirebird(const std::exception& Ae)
{
    const auto* erro = dynamic_cast<const EDatabaseError*>(&Ae);
    return erro ? erro->Codigo() : 0;
}

} // namespace

QString EDBException::Mensagem(const std::exception& Ae)
{
    if (const auto* erro = dynamic_cast<const Exception*>(&Ae))
        return erro->Message();
    return QString::fromLocal8Bit(Ae.what());
}

// Firebird reports primary-key and unique-constraint violations with one
// code and one text ("violation of PRIMARY or UNIQUE KEY constraint"), so
// that code counts as both.
bool EDBException::isPK(const std::exception& Ae)
{
    return Contem(Ae, "KEY VIOLATION") || CodigoFirebird(Ae) == isc_unique_key_violation;
}

bool EDBException::isFK(const std::exception& Ae)
{
    return Contem(Ae, "FOREIGN KEY") || CodigoFirebird(Ae) == isc_foreign_key;
}

bool EDBException::isUK(const std::exception& Ae)
{
    return Contem(Ae, "UNIQUE") || CodigoFirebird(Ae) == isc_unique_key_violation || CodigoFirebird(Ae) == isc_no_dup;
}

bool EDBException::isCK(const std::exception& Ae)
{
    return Contem(Ae, "CHECK") || CodigoFirebird(Ae) == isc_check_constraint;
}

// A connection lost on an open attachment reads "Error reading data from the
// connection." and never says "network": its code does.
bool EDBException::isNW(const std::exception& Ae)
{
    return Contem(Ae, "NETWORK") || EhErroDeConexaoPerdida(CodigoFirebird(Ae));
}

void EDBException::TrataErroBanco(const std::exception& Ae)
{
    const QString mensagem = Mensagem(Ae);
    if (isFK(Ae) || isPK(Ae) || isUK(Ae) || isCK(Ae))
        AvisaMapeamento(2, "Erro de Banco de Dados. Mensagem recebida:\r\n" + mensagem, TIconeMensagem::Erro);
    else if (isNW(Ae))
        AvisaMapeamento(3, "Erro de conexão com servidor. Mensagem recebida:\r\n" + mensagem, TIconeMensagem::Erro);
    else
        AvisaMapeamento(10, "Erro ao realizar esta operacao.\r\nMensagem recebida:\r\n" + mensagem,
                        TIconeMensagem::Erro);
}
