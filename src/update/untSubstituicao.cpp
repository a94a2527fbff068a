#include "untSubstituicao.h"

#include "platform/ScriptPrivado.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

namespace {
constexpr int VigiaPadraoSegundos = 30;
}

TNomesAtualizacao TNomesAtualizacao::De(const QString& p_CaminhoExecutavel)
{
    const QFileInfo executavel(p_CaminhoExecutavel);
    TNomesAtualizacao nomes;
    nomes.Pasta = executavel.absolutePath() + '/';
    nomes.Executavel = executavel.fileName();
    nomes.NomeRegistrado = nomes.Executavel.toUpper();
    nomes.PastaTemp = nomes.Pasta + "TEMP/";
    nomes.ArquivoZip = TrocaExtensao(nomes.Executavel, ".ZIP");
    nomes.Antigo = TrocaExtensao(nomes.NomeRegistrado, ".OLD");
    nomes.MarcaReversao = TrocaExtensao(nomes.NomeRegistrado, ".REVERTIDA");
    return nomes;
}

QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao)
{
    const qsizetype ponto = p_Nome.lastIndexOf('.');
    return (ponto > 0 ? p_Nome.left(ponto) : p_Nome) + p_Extensao;
}

int VigiaAtualizacaoSegundos()
{
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("TAVOR_VIGIA_ATUALIZACAO_S", &ok);
    return ok && segundos > 0 ? segundos : VigiaPadraoSegundos;
}

QStringList LinhasScriptSubstituicao(const TSubstituicao& p_Substituicao, const QString& p_Script)
{
    const TNomesAtualizacao& n = p_Substituicao.Nomes;
    const QString pasta = n.Pasta.chopped(1);
    const QString executavel = AspasShell(n.Executavel);
    const QString antigo = AspasShell(n.Antigo);
    const QString temp = AspasShell("TEMP");
    const QString novo = AspasShell("TEMP/" + p_Substituicao.Novo);
    const QString marca = AspasShell("TEMP/" + n.MarcaReversao);
    const QString script = AspasShell(p_Script);
    return {
        "#!/bin/sh",
        "# Replaces " + n.Executavel + " by the release unpacked in TEMP once the running copy has ended,",
        "# keeps the old program as " + n.Antigo + " and puts it back when the new one does not stay up.",
        "cd " + AspasShell(pasta) + " || { rm -f " + script + "; exit 1; }",
        LinhaEsperaFimProcesso(p_Substituicao.IdProcesso),
        "inicia() { " + AspasShell("./" + n.Executavel) + " </dev/null >/dev/null 2>&1 & }",
        "terminou() { ! kill -0 \"$1\" 2>/dev/null || grep -qs '^State:[[:space:]]*Z' \"/proc/$1/status\"; }",
        // The old program runs again and learns from the mark not to try this release again now.
        "reverte() { mkdir -p " + temp + "; printf '%s\\n' " + AspasShell(p_Substituicao.VersaoNova) + " > "
            + marca + "; inicia; }",
        "if mv -f " + executavel + " " + antigo + "; then",
        "  if mv -f " + novo + " " + executavel + " && chmod " + QString::number(p_Substituicao.Permissoes, 8)
            + " " + executavel + "; then",
        "    inicia",
        "    novo=$!",
        "    fim=$(( $(date +%s) + " + QString::number(p_Substituicao.VigiaSegundos) + " ))",
        "    while ! terminou \"$novo\" && [ \"$(date +%s)\" -lt \"$fim\" ]; do sleep 0.2; done",
        "    if terminou \"$novo\"; then mv -f " + antigo + " " + executavel + "; reverte; fi",
        "  else",
        "    mv -f " + antigo + " " + executavel + "; reverte",
        "  fi",
        "else",
        "  reverte",
        "fi",
        "rmdir " + temp + " 2>/dev/null",
        "rm -f " + script,
    };
}

void IniciaSubstituicao(const TSubstituicao& p_Substituicao)
{
    const QString script = GravaScriptPrivado(
        [&](const QString& p_Caminho) { return LinhasScriptSubstituicao(p_Substituicao, p_Caminho); });
    if (!IniciaScriptPrivado(script, p_Substituicao.Nomes.Pasta))
        throw Exception("Não foi possível iniciar o script de atualização " + script);
}
