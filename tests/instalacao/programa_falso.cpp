// Stands in for the display under the kiosk session's start script. Every
// start, by the session or by a restart, takes the next line of the file
// plano beside it, appends "inicio ACTION" (started by the session) or
// "copia ACTION" (started by a restart script) to the file diario there, and
// does it:
//   falha          ends with status 3 at once
//   encerra        lives 1 s and ends with status 0
//   reinicia       lives 1 s, leaves a pending script in the private folder
//                  and starts a copy of itself in a session of its own (as the
//                  display's restart does); the copy waits until this process
//                  has ended, takes the lock and only then removes the script
//   reinicia-lento the same, but the copy removes the script 2.5 s after this
//                  process ended and takes the lock 2 s later (a script that
//                  deleted itself while its copy was still starting)
//   trava          hangs: holds the lock and never touches it again
//   remove         deletes its own program file (the package removed) and
//                  ends with status 0
//   fim            creates the file fim (the X display goes away) and ends
//                  with status 0; also when the plan has no line left
// Like the display, each process holds the single-instance lock file in the
// private folder (XDG_RUNTIME_DIR/tavor) while it runs, naming its process
// id. What the session must never do is written to diario as well:
// "pendente" when the session started a process while a restart script was
// pending, "dupla" when a process found the lock held by another copy.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path Executavel = fs::read_symlink("/proc/self/exe");
const fs::path Pasta = Executavel.parent_path();

void Anota(const std::string& p_Linha)
{
    std::ofstream(Pasta / "diario", std::ios::app) << p_Linha << '\n';
}

std::vector<std::string> Linhas(const fs::path& p_Arquivo)
{
    std::vector<std::string> linhas;
    std::ifstream arquivo(p_Arquivo);
    for (std::string linha; std::getline(arquivo, linha);)
        linhas.push_back(linha);
    return linhas;
}

fs::path PastaPrivada()
{
    const char* execucao = std::getenv("XDG_RUNTIME_DIR");
    return fs::path(execucao ? execucao : "/nonexistent") / "tavor";
}

bool ScriptPendente()
{
    std::error_code erro;
    for (const fs::directory_entry& entrada : fs::directory_iterator(PastaPrivada(), erro))
        if (entrada.path().extension() == ".sh")
            return true;
    return false;
}

// The next line of the plan: one per start, whoever started it.
std::string ProximaAcao()
{
    size_t inicios = 0;
    for (const std::string& linha : Linhas(Pasta / "diario"))
        inicios += linha.starts_with("inicio ") || linha.starts_with("copia ");
    const std::vector<std::string> plano = Linhas(Pasta / "plano");
    return inicios < plano.size() ? plano[inicios] : "fim";
}

// Holds the lock until the process ends (its descriptor stays open).
void TomaTrava()
{
    fs::create_directories(PastaPrivada());
    const int fd = ::open((PastaPrivada() / "tavor_monitor_senha.trava").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Anota("dupla");
        std::exit(4);
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) < 0)
        std::exit(5);
}

bool Vivo(pid_t p_Id)
{
    if (::kill(p_Id, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie has ended as well.
    std::string estado;
    std::ifstream(fs::path("/proc") / std::to_string(p_Id) / "stat") >> estado >> estado >> estado;
    return !estado.empty() && estado != "Z";
}

void Dorme(int p_Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(p_Ms));
}

// As the display's restart: a script left pending, and the copy started in
// a session of its own by a process that does not wait for it.
void Reinicia(bool p_Lento)
{
    const fs::path script = PastaPrivada() / (std::to_string(::getpid()) + ".sh");
    std::ofstream(script) << "#!/bin/sh\n";
    const std::string anterior = std::to_string(::getpid());
    if (fork() == 0) {
        setsid();
        if (fork() == 0) {
            execl(Executavel.c_str(), Executavel.c_str(), "--copia", anterior.c_str(), script.c_str(),
                  p_Lento ? "lento" : "pronto", static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool copia = argc == 5 && std::string(argv[1]) == "--copia";
    if (copia) {
        // The restart script's part: the old copy ends first.
        while (Vivo(pid_t(std::atoi(argv[2]))))
            Dorme(20);
        if (std::string(argv[4]) == "lento") {
            Dorme(2500);
            fs::remove(argv[3]);
            Dorme(2000);
            TomaTrava();
        } else {
            TomaTrava();
            fs::remove(argv[3]);
        }
    } else {
        if (ScriptPendente())
            Anota("pendente");
        TomaTrava();
    }
    const std::string acao = ProximaAcao();
    Anota((copia ? "copia " : "inicio ") + acao);
    if (acao == "falha")
        return 3;
    if (acao == "encerra" || acao == "reinicia" || acao == "reinicia-lento")
        Dorme(1000);
    if (acao == "reinicia" || acao == "reinicia-lento")
        Reinicia(acao == "reinicia-lento");
    if (acao == "trava")
        for (;;)
            Dorme(1000);
    if (acao == "remove")
        fs::remove(Executavel);
    if (acao == "fim")
        std::ofstream(Pasta / "fim") << "fim\n";
    return 0;
}
