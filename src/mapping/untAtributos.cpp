/*
 * Finds a descriptor's column by its exact, case-sensitive name, searching linearly.
 */
#include "untAtributos.h"

const TCampo* TDescricaoEntidade::Campo(const QString& p_Nome) const
{
    for (const TCampo& campo : Campos)
        if (campo.Nome() == p_Nome)
            return &campo;
    return nullptr;
}
