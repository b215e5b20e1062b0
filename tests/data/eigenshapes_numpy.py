# The eigenshape fixture (12 outlines of 40 points, 6 decimals) and, independently of the program,
# its eigenvalues: numpy interp on the cumulative arc length for the resampling, the direction rule
# for vertical steps, the angles folded into [-pi, pi], svd of the centred profiles, d = s^2 / (M - 1).
# Run with /usr/bin/python3 in tests/data; it writes eigenshapes.txt and prints P and the eigenvalues.
import numpy as np
rows=[]
for i in range(12):
    k=np.arange(40); t=2*np.pi*k/40
    x=2*np.cos(t); y=(1+0.05*i)*np.sin(t)+0.1*(i%3)*np.sin(3*t)
    xy=np.empty(80); xy[0::2]=np.round(x,6); xy[1::2]=np.round(y,6)
    rows.append(xy)
X=np.array(rows)
def cell(v):
    t=('%.6f'%v).rstrip('0').rstrip('.')
    return '0' if t in ('-0','') else t
with open('eigenshapes.txt','w') as f:
    f.write('\t'.join(f'{c}{j+1}' for j in range(40) for c in 'xy')+'\n')
    for r in rows:
        f.write('\t'.join(cell(v) for v in r)+'\n')
X=np.loadtxt('eigenshapes.txt',skiprows=1)
def resample(p,n):
    seg=np.hypot(np.diff(p[:,0]),np.diff(p[:,1])); cum=np.concatenate([[0],np.cumsum(seg)])
    L=np.linspace(0,cum[-1],n)
    return np.column_stack([np.interp(L,cum,p[:,0]),np.interp(L,cum,p[:,1])])
def length(p): return np.hypot(np.diff(p[:,0]),np.diff(p[:,1])).sum()
P=3
for r in X:
    p=r.reshape(-1,2); tot=length(p)
    k=3
    while True:
        q=resample(p,k)
        if length(q)/tot>0.99 or k==len(p): break
        k+=1
    P=max(P,k)
print('P',P)
def direc(dx,dy):
    return np.where(dx!=0,np.arctan2(dy,dx),np.where(dy>0,np.pi/2,-np.pi/2))
for closed in (False,True):
    Nang=P if closed else P-2
    A=[]
    for r in X:
        q=resample(r.reshape(-1,2),P)
        idx=lambda k: (k-1)%P
        a=np.array([idx(i) for i in range(1,Nang+1)]); b=np.array([idx(i+1) for i in range(1,Nang+1)]); c=np.array([idx(i+2) for i in range(1,Nang+1)])
        t=direc(q[c,0]-q[b,0],q[c,1]-q[b,1])-direc(q[b,0]-q[a,0],q[b,1]-q[a,1])
        t=(t+np.pi)%(2*np.pi)-np.pi
        A.append(t)
    A=np.array(A); C=A-A.mean(0)
    s=np.linalg.svd(C,compute_uv=False); d=s**2/(len(A)-1)
    n=min(Nang,len(A)-1); d=d[:n]
    print('closed' if closed else 'open',Nang, ['%.6g'%v for v in d[:3]], ['%.5g'%v for v in 100*d[:3]/np.abs(d).sum()])
