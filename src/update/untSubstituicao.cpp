/*
 * Builds and launches a shell script that swaps the running executable for a new release after
 * this process ends. TNomesAtualizacao::De derives every file name from the executable's path.
 * LinhasScriptSubstituicao turns a TSubstituicao into the script's lines: take a lock, wait for
 * the old process, move the old file aside, start the new one, and revert when it fails before
 * writing its confirmation file. GravaScriptSubstituicao fills in default lock paths and writes
 * the script, and IniciaSubstituicao then starts it, so the write must come first.
 */
#include "untSubstituicao.h"

#include "platform/ScriptPrivado.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

namespace {
// Used when the environment variable is absent, not an integer, or not positive.
constexpr int VigiaPadraoSegundos = 30;
}

TNomesAtualizacao TNomesAtualizacao::De(const QString& p_CaminhoExecutavel)
{
    const QFileInfo executavel(p_CaminhoExecutavel);
    TNomesAtualizacao nomes;
    // Pasta keeps a trailing slash so later names can be appended directly; "/opt/x/painel" gives
    // "/opt/x/" and Executavel "painel".
    nomes.Pasta = executavel.absolutePath() + '/';
    nomes.Executavel = executavel.fileName();
    nomes.NomeRegistrado = nomes.Executavel.toUpper();
    nomes.PastaTemp = nomes.Pasta + "TEMP/";
    // The zip keeps the on-disk case of the name, while .OLD and the marks use the upper-case
    // form: "painel.bin" gives "painel.ZIP" but "PAINEL.OLD".
    nomes.ArquivoZip = TrocaExtensao(nomes.Executavel, ".ZIP");
    nomes.Antigo = TrocaExtensao(nomes.NomeRegistrado, ".OLD");
    nomes.MarcaReversao = TrocaExtensao(nomes.NomeRegistrado, ".REVERTIDA");
    nomes.MarcaRecusa = TrocaExtensao(nomes.NomeRegistrado, ".RECUSADA");
    return nomes;
}

QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao)
{
    const qsizetype ponto = p_Nome.lastIndexOf('.');
    // A dot at position 0 is not taken as an extension, so ".cfg" becomes ".cfg.OLD"; a name
    // without any dot just gets the extension appended.
    return (ponto > 0 ? p_Nome.left(ponto) : p_Nome) + p_Extensao;
}

int VigiaAtualizacaoSegundos()
{
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("TAVOR_VIGIA_ATUALIZACAO_S", &ok);
    // For example, TAVOR_VIGIA_ATUALIZACAO_S=5 gives 5, while "0", "-3" or "abc" fall back to 30.
    return ok && segundos > 0 ? segundos : VigiaPadraoSegundos;
}

QString ArquivoConfirmacao(const TSubstituicao& p_Substituicao)
{
    return p_Substituicao.PastaLiberacao + "/CONFIRMADA";
}

QStringList LinhasScriptSubstituicao(const TSubstituicao& p_Substituicao, const QString& p_Script)
{
    const TNomesAtualizacao& n = p_Substituicao.Nomes;
    // chopped(1) drops Pasta's trailing slash for the cd; every other path in the script is
    // relative to that folder.
    const QString pasta = n.Pasta.chopped(1);
    const QString executavel = AspasShell(n.Executavel);
    const QString antigo = AspasShell(n.Antigo);
    const QString novo = AspasShell(p_Substituicao.PastaLiberacao + '/' + p_Substituicao.Novo);
    const QString confirmacao = AspasShell(ArquivoConfirmacao(p_Substituicao));
    const QString versao = AspasShell(p_Substituicao.VersaoNova);
    const QString script = AspasShell(p_Script);
    // Shared ending, run both after the normal flow and when the lock cannot be taken: it removes
    // the release folder, then TEMP only if now empty (rmdir's error is silenced), then the script
    // itself.
    const QString fim = "rm -rf " + AspasShell(p_Substituicao.PastaLiberacao) + "; rmdir " + AspasShell("TEMP")
                        + " 2>/dev/null; rm -f " + script;
    // Order matters: the lock is taken before waiting for the old process, and files move only
    // after both. Every failure branch puts the old file back before reverte, so the program
    // started again is the old one.
    return {
        "#!/bin/sh",
        "# Replaces " + n.Executavel + " by the release checked in " + p_Substituicao.PastaLiberacao
            + " once the running copy has ended,",
        "# keeps the old program as " + n.Antigo + " and puts it back when the new one fails before its first screen.",
        "cd " + AspasShell(pasta) + " || { rm -f " + script + "; exit 1; }",
        // One script at a time moves these files: a second update waits here.
        "exec 9>>" + AspasShell(p_Substituicao.Trava) + " && flock 9 || { " + fim + "; exit 1; }",
        LinhaEsperaFimProcesso(p_Substituicao.IdProcesso),
        // The programs started do not keep the lock.
        "inicia() { " + AspasShell("./" + n.Executavel) + " 9>&- </dev/null >/dev/null 2>&1 & }",
        "terminou() { ! kill -0 \"$1\" 2>/dev/null || grep -qs '^State:[[:space:]]*Z' \"/proc/$1/status\"; }",
        LinhaFuncaoEsperaTrava(p_Substituicao.TravaExibicao),
        // The old program runs again; the marks tell it what happened and
        // keep it from fetching this release again. The script stays until
        // it holds the display's lock, for the kiosk session to wait for it.
        "reverte() { printf '%s\\n' " + versao + " > " + AspasShell("TEMP/" + n.MarcaReversao) + "; printf '%s\\n' "
            + versao + " > " + AspasShell("TEMP/" + n.MarcaRecusa) + "; inicia; espera_trava $!; }",
        "if mv -f " + executavel + " " + antigo + "; then",
        "  if mv -f " + novo + " " + executavel + " && chmod " + QString::number(p_Substituicao.Permissoes, 8)
            + " " + executavel + "; then",
        "    " + QString(VariavelConfirmacao) + "=" + confirmacao + " " + AspasShell("./" + n.Executavel)
            + " 9>&- </dev/null >/dev/null 2>&1 &",
        "    novo=$!",
        "    fim=$(( $(date +%s) + " + QString::number(p_Substituicao.VigiaSegundos) + " ))",
        "    while [ ! -e " + confirmacao + " ] && ! terminou \"$novo\" && [ \"$(date +%s)\" -lt \"$fim\" ]; do sleep 0.2; done",
        // Ended before its first screen: a failure or a signal puts the old
        // program back; ending well (a restart of its own) does not.
        "    if [ ! -e " + confirmacao + " ] && terminou \"$novo\"; then",
        "      wait \"$novo\"; estado=$?",
        "      [ \"$estado\" -eq 0 ] || { mv -f " + antigo + " " + executavel + "; reverte; }",
        "    fi",
        "  else",
        "    mv -f " + antigo + " " + executavel + "; reverte",
        "  fi",
        "else",
        "  reverte",
        "fi",
        fim,
    };
}

// Takes the substitution by value, so filling in default lock paths leaves the caller's copy
// alone; the lambda receives the script's final path, which the script needs in order to delete
// itself.
QString GravaScriptSubstituicao(TSubstituicao p_Substituicao)
{
    if (p_Substituicao.Trava.isEmpty())
        p_Substituicao.Trava = PastaPrivada() + "/atualizacao.trava";
    if (p_Substituicao.TravaExibicao.isEmpty())
        p_Substituicao.TravaExibicao = PastaPrivada() + '/' + NomeTravaExibicao;
    return GravaScriptPrivado(
        [&](const QString& p_Caminho) { return LinhasScriptSubstituicao(p_Substituicao, p_Caminho); });
}

void IniciaSubstituicao(const QString& p_Script, const TSubstituicao& p_Substituicao)
{
    // The script starts with the program folder as working directory; a failed start becomes an
    // Exception naming the script.
    if (!IniciaScriptPrivado(p_Script, p_Substituicao.Nomes.Pasta))
        throw Exception("Não foi possível iniciar o script de atualização " + p_Script);
}
