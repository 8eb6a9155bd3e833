select 1
  from korvu_ven.item_pedido_lote ipl
      ,korvu_ven.item_pedido ip
      ,korvu_ven.pedido p
      ,korvu_ven.romaneio r
      ,korvu_mat.nota_saida n
 where ipl.sequencial_item_pedido = ip.sequencial_item_pedido
   and ip.sequencial_pedido = p.sequencial_pedido
   and p.sequencial_pedido = n.sequencial_pedido
   and n.sequencial_romaneio = r.sequencial_romaneio
   and p.sequencial_pedido = DECODE(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
   and r.sequencial_romaneio = DECODE(:sequencial_romaneio, 0, r.sequencial_romaneio, :sequencial_romaneio)
union all
select 1
  from korvu_ven.item_pedido_lote ipl
      ,korvu_ven.item_pedido ip
      ,korvu_ven.pedido p
      ,korvu_ven.romaneio r
 where ipl.sequencial_item_pedido = ip.sequencial_item_pedido
   and ip.sequencial_pedido = p.sequencial_pedido
   and p.sequencial_romaneio = r.sequencial_romaneio
   and p.sequencial_pedido = DECODE(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
   and r.sequencial_romaneio = DECODE(:sequencial_romaneio, 0, r.sequencial_romaneio, :sequencial_romaneio)
