// A reporter that records every message instead of showing it, and answers
// with a fixed answer; installed for the lifetime of the object.
#pragma once

#include "diagnostics/untMensagem.h"

#include <mutex>
#include <vector>

class TRelatorTeste : public TRelatorMensagens
{
public:
    explicit TRelatorTeste(TRespostaMensagem p_Resposta = TRespostaMensagem::Ok) : FResposta(p_Resposta)
    {
        FAnterior = DefineRelatorMensagens(this);
    }
    ~TRelatorTeste() override { DefineRelatorMensagens(FAnterior); }

    TRespostaMensagem Exibe(const TMensagem& p_Mensagem) override
    {
        std::lock_guard trava(FTrava);
        FMensagens.push_back(p_Mensagem);
        return FResposta;
    }
    std::vector<TMensagem> Mensagens() const
    {
        std::lock_guard trava(FTrava);
        return FMensagens;
    }
    void Limpa()
    {
        std::lock_guard trava(FTrava);
        FMensagens.clear();
    }

private:
    TRespostaMensagem FResposta;
    TRelatorMensagens* FAnterior = nullptr;
    mutable std::mutex FTrava;
    std::vector<TMensagem> FMensagens;
};
