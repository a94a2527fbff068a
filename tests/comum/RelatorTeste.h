// A reporter that records every message and question instead of showing
// them, and answers with fixed answers; installed for the lifetime of the object.
#pragma once

#include "diagnostics/untMensagem.h"

#include <QStringList>

#include <mutex>
#include <optional>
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
    std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                         const QString& p_Padrao) override
    {
        std::lock_guard trava(FTrava);
        FPerguntas << p_Titulo + "|" + p_Rotulo + "|" + p_Padrao;
        return RespostaPergunta;
    }
    // The answer every question gets (nothing: cancelled).
    std::optional<QString> RespostaPergunta;
    // "title|label|default" of each question asked.
    QStringList Perguntas() const
    {
        std::lock_guard trava(FTrava);
        return FPerguntas;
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
    QStringList FPerguntas;
};
