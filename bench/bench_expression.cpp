// "x*2+%B" over 10^6 cells (ten columns of 10^5 rows beside A and B): the expression is parsed for every
// cell, the column a "%" name refers to is found once per run.
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include "analyses/sheet/expressionUnit.h"
#include "app/getform.h"
#include "app/mainUnit.h"
#include "guibench.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

using namespace lumo;

namespace {

constexpr int rows = 100000, columns = 10;

void fillgrid(Tgridmodel& grid) {
  Tgridupdate bracket(grid);
  grid.setsize(firstdatacol + columns + 2, firstdatarow + rows);
  for (int c = firstdatacol; c < grid.colcount(); ++c)
    grid.setcell(c, namerow, QString(QChar(u'A' + (c - firstdatacol))));
  for (int r = firstdatarow; r < grid.rowcount(); ++r)
    for (int c = firstdatacol; c < grid.colcount(); ++c)
      grid.setcell(c, r, QString::number((r * 31 + c) % 997 * 0.25));
}

void BM_expressionmillioncells(benchmark::State& state) {
  TmainForm form;
  fillgrid(form.grid());
  // B is read, C .. the last are written.
  form.MainGrid->setselection(Tgridselection::cellrange(firstdatacol + 2, firstdatarow,
                                                        firstdatacol + columns + 1, firstdatarow + rows - 1));
  TexpressionForm* w = getform<TexpressionForm>(&form);
  w->Edit1->setText(QStringLiteral("x*2+%B"));
  for (auto _ : state) {
    w->computeButtonClick();
    state.PauseTiming();
    fillgrid(form.grid());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_expressionmillioncells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return guibenchmain(argc, argv); }
