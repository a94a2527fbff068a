// The benchmarks' command line: their own options ("--name VALUE") are read
// here and the rest goes on to Google Benchmark (filters, repetitions, --help).
#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

class TArgumentosBench
{
public:
    // p_Uso: the program's own usage line, shown before Google Benchmark's help.
    TArgumentosBench(int argc, char** argv, const QStringList& p_Opcoes, const char* p_Uso)
    {
        FRestantes.push_back(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString argumento = QString::fromLocal8Bit(argv[i]);
            if (p_Opcoes.contains(argumento) && i + 1 < argc) {
                FValores << argumento << QString::fromLocal8Bit(argv[++i]);
                continue;
            }
            if (argumento == "--help")
                std::printf("%s\n\n", p_Uso);
            FRestantes.push_back(argv[i]);
        }
    }

    // The value given for an own option, or p_Padrao.
    QString Valor(const QString& p_Opcao, const QString& p_Padrao) const
    {
        const int i = int(FValores.indexOf(p_Opcao));
        return i >= 0 ? FValores[i + 1] : p_Padrao;
    }

    // Hands the rest to Google Benchmark; false (after its message) when it
    // does not know an argument.
    bool IniciaBenchmark()
    {
        int quantos = int(FRestantes.size());
        benchmark::Initialize(&quantos, FRestantes.data());
        return !benchmark::ReportUnrecognizedArguments(quantos, FRestantes.data());
    }

private:
    std::vector<char*> FRestantes;
    QStringList FValores;
};
