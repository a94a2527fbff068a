// A connected program folder for the mapping's tests: an empty pending
// script at the start, and counts of rows and of messages.
#pragma once

#include "ImprimeTexto.h"
#include "comum/AmbienteDados.h"

#include "mapping/untModel.h"

class AmbienteMapeamento : public AmbienteConectado
{
protected:
    void SetUp() override
    {
        AmbienteConectado::SetUp();
        TModel::InicializaScript();
    }
    void TearDown() override
    {
        TModel::InicializaScript();
        AmbienteConectado::TearDown();
    }
    int Contagem(const QString& p_Tabela)
    {
        return int(Conexao->Consulta("SELECT COUNT(*) FROM " + p_Tabela).Linhas.front().front().toLongLong());
    }
    // The numbers of the messages shown so far.
    std::vector<int> Numeros()
    {
        std::vector<int> numeros;
        for (const TMensagem& mensagem : MensagensRecebidas())
            numeros.push_back(mensagem.Numero);
        return numeros;
    }
};
