#include "untAtributos.h"

#include "untModel.h"

const TCampo* TDescricaoEntidade::Campo(const QString& p_Nome) const
{
    for (const TCampo& campo : Campos)
        if (campo.Nome() == p_Nome)
            return &campo;
    return nullptr;
}

void TCampo::SetCampoRetornouNulo(TModel& p_Objeto, const QString& p_Campo)
{
    if (p_Objeto.Descricao().Campo(p_Campo))
        p_Objeto.DefineValor(p_Campo + "_IS_NULL", true);
}
